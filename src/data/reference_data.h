#pragma once

#include <QList>
#include <QString>

namespace tolka {

struct SectionRef {
    int numSI;
    QString libelle;
    QString liblong;
};

struct TypeRef {
    int numSI;
    int typeSSI;
    QString libelle;
};

struct CategoryRef {
    int numcatpers;
    int numcatpers2;
    QString libelle;
};

// An account rule of the balance import: the accounts whose digits begin with `prefixe` go to
// the column `cible` (or "hors", left out); `libelle` says where the rule comes from.
struct AccountRuleRef {
    QString prefixe;
    QString cible;
    QString libelle;
};

// The rows that the reference tables receive when a database is created.
const QList<SectionRef>& reference_sections();
const QList<TypeRef>& reference_types();
const QList<CategoryRef>& reference_categories();
// The account rules a new database starts with.
const QList<AccountRuleRef>& default_account_rules();

} // namespace tolka
