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

// The rows that the reference tables receive when a database is created.
const QList<SectionRef>& reference_sections();
const QList<TypeRef>& reference_types();
const QList<CategoryRef>& reference_categories();

} // namespace tolka
