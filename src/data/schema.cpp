#include "data/schema.h"

#include "data/database.h"
#include "data/reference_data.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace tolka {

namespace {

struct TableDef {
    const char* name;
    const char* create;
};

// Amounts are REAL; the four personnel columns of charge are the 32-bit integers that an
// older file receives on upgrade; every table keeps its leading key columns in order and
// charge has UO as its seventeenth column.
const TableDef k_tables[] = {
    {"SI", "CREATE TABLE SI (numSI INTEGER NOT NULL PRIMARY KEY, libelle TEXT, liblong TEXT)"},
    {"typeSSI", "CREATE TABLE typeSSI (numSI INTEGER NOT NULL, typeSSI INTEGER NOT NULL, libelle TEXT, "
                "PRIMARY KEY (numSI, typeSSI))"},
    {"catpers", "CREATE TABLE catpers (numcatpers INTEGER NOT NULL PRIMARY KEY, numcatpers2 INTEGER, libelle TEXT)"},
    {"config", "CREATE TABLE config (finess TEXT, annee INTEGER, libelle TEXT)"},
    {"SSI", "CREATE TABLE SSI (numSSI INTEGER PRIMARY KEY AUTOINCREMENT, finess TEXT, annee INTEGER, "
            "numSI INTEGER, typeSSI INTEGER, libelle TEXT)"},
    {"charge", "CREATE TABLE charge (finess TEXT, annee INTEGER, numSI INTEGER, numSSI INTEGER, "
               "groupe1 REAL, groupe2 REAL, groupe3 REAL, groupe4 REAL, credexc REAL, recsubs REAL, "
               "recsubs_smur REAL, repr111 REAL, recsubs_aut REAL, nbuo REAL, ces REAL, persmed REAL, "
               "UO TEXT, "
               "persmed_b INTEGER, med_ded_mad REAL, med_suppl_mad REAL, reconst_hono REAL, "
               "recsubs_pmed INTEGER, persnonmed REAL, persnonmed_b INTEGER, nmed_ded_mad REAL, "
               "nmed_suppl_mad REAL, recsubs_pnmed INTEGER)"},
    {"effmed", "CREATE TABLE effmed (finess TEXT, annee INTEGER, numSSI INTEGER, ph REAL, internes REAL, "
               "assist REAL, nbvac REAL, HospitaloU REAL)"},
    {"effnonmed", "CREATE TABLE effnonmed (finess TEXT, annee INTEGER, numSSI INTEGER, numcatpers INTEGER, "
                  "adm REAL, sgn REAL, reed REAL, medt REAL, ouvr REAL, ces REAL)"},
    {"recollement", "CREATE TABLE recollement (finess TEXT, annee INTEGER, compte603 REAL, compte672 REAL, "
                    "compte675 REAL, medgratuit REAL, autres_dep REAL)"},
    {"ssi_repuo", "CREATE TABLE ssi_repuo (finess TEXT, annee INTEGER, nssi1 INTEGER, nssi2 INTEGER, nbuo REAL)"},
    {"tableaux", "CREATE TABLE tableaux (numero INTEGER, ligne INTEGER, colonne INTEGER, valeur TEXT, "
                 "finess TEXT, annee INTEGER)"},
    // Step 3: the name of each establishment, by FINESS number.
    {"etablissement", "CREATE TABLE etablissement (finess TEXT NOT NULL PRIMARY KEY, libelle TEXT)"},
    // Step 4: the accounts' rules of the balance import (one per prefix) and the map of an
    // establishment-year's functional units onto its sub-sections.
    {"regle_compte", "CREATE TABLE regle_compte (prefixe TEXT NOT NULL PRIMARY KEY, cible TEXT NOT NULL, libelle TEXT)"},
    {"uf_ssi", "CREATE TABLE uf_ssi (finess TEXT NOT NULL, annee INTEGER NOT NULL, uf TEXT NOT NULL, "
               "numSSI INTEGER NOT NULL, PRIMARY KEY (finess, annee, uf))"},
    // Step 5: the loaded referential of costs per work unit (one for the whole database).
    {"referentiel", "CREATE TABLE referentiel (activite TEXT NOT NULL, nature_uo TEXT NOT NULL, bas REAL NOT NULL, "
                    "median REAL NOT NULL, haut REAL NOT NULL)"},
};

struct ColumnUpgrade {
    const char* table;
    const char* expected;
    const char* added;
};

const ColumnUpgrade k_upgrades[] = {
    {"recollement", "autres_dep", "autres_dep REAL"},
    {"tableaux", "finess", "Finess TEXT"},
    {"tableaux", "annee", "Annee INTEGER"},
    {"charge", "recsubs_pmed", "recsubs_pmed INTEGER"},
    {"charge", "recsubs_pnmed", "recsubs_pnmed INTEGER"},
    {"charge", "persmed_b", "persmed_b INTEGER"},
    {"charge", "persnonmed_b", "persnonmed_b INTEGER"},
};

// Value repairs: in `table`, where `column` is null, set it to `value`, which is not null
// when `operands` are not (the other columns of `value` are repaired before).
struct Repair {
    const char* table;
    const char* column;
    const char* value;
    std::initializer_list<const char*> operands;
};

const Repair k_repairs[] = {
    {"recollement", "autres_dep", "0", {}},
    {"charge", "recsubs_pmed", "0", {}},
    {"charge", "recsubs_pnmed", "0", {}},
    {"charge",
     "persmed_b",
     "persmed + med_ded_mad - med_suppl_mad + recsubs_pmed - reconst_hono",
     {"persmed", "med_ded_mad", "med_suppl_mad", "reconst_hono"}},
    {"charge",
     "persnonmed_b",
     "persnonmed + nmed_ded_mad - nmed_suppl_mad + recsubs_pnmed",
     {"persnonmed", "nmed_ded_mad", "nmed_suppl_mad"}},
};

// The rows of `table` that a repair would change.
QString needs_repair(const char* table)
{
    QStringList terms;
    for (const Repair& r : k_repairs) {
        if (qstrcmp(r.table, table) != 0)
            continue;
        QString term = QLatin1String(r.column) + QStringLiteral(" IS NULL");
        for (const char* operand : r.operands)
            term += QStringLiteral(" AND ") + QLatin1String(operand) + QStringLiteral(" IS NOT NULL");
        terms << QLatin1Char('(') + term + QLatin1Char(')');
    }
    return terms.join(QStringLiteral(" OR "));
}

struct Index {
    const char* name;
    const char* table;
    const char* columns;
    // The rows indexed, for a partial index; null for all.
    const char* partial_of = nullptr;
};

// Every query of one establishment-year goes through one of the first ones. The last holds
// the charge rows that a repair would change, none once repaired, so that a start sees at
// once whether any is left (one written by another program included).
const Index k_indexes[] = {
    {"ix_ssi_year", "SSI", "finess, annee, numSI, typeSSI"},
    {"ix_charge_year", "charge", "finess, annee, numSSI"},
    {"ix_effmed_year", "effmed", "finess, annee, numSSI"},
    {"ix_effnonmed_year", "effnonmed", "finess, annee, numSSI, numcatpers"},
    {"ix_recollement_year", "recollement", "finess, annee"},
    {"ix_ssi_repuo_year", "ssi_repuo", "finess, annee, nssi1, nssi2"},
    {"ix_tableaux_year", "tableaux", "finess, annee, numero, ligne, colonne"},
    {"ix_charge_unrepaired", "charge", "numSSI", "charge"},
};

// Our own schema changes, ordered; user_version records the last one applied: 1 the per-year
// indexes, 2 the index of the charge rows left to repair, 3 the establishments' names, 4 the
// tables of the balance import (the account rules, with their default rows, and the map of
// functional units), 5 the referential of costs per work unit.
constexpr int k_schema_version = 5;

void insert_reference_rows(Database& db, const QString& table)
{
    const QString name = table.toLower();
    if (name == QLatin1String("si")) {
        Query q(db, QStringLiteral("INSERT INTO SI (numSI, libelle, liblong) VALUES (?, ?, ?)"));
        for (const SectionRef& s : reference_sections())
            q.bind(s.numSI).bind(s.libelle).bind(s.liblong).exec();
    } else if (name == QLatin1String("typessi")) {
        Query q(db, QStringLiteral("INSERT INTO typeSSI (numSI, typeSSI, libelle) VALUES (?, ?, ?)"));
        for (const TypeRef& t : reference_types())
            q.bind(t.numSI).bind(t.typeSSI).bind(t.libelle).exec();
    } else if (name == QLatin1String("etablissement")) {
        // A file from before this table: its configured establishment's name is the first known.
        db.exec(QStringLiteral("INSERT OR IGNORE INTO etablissement (finess, libelle) SELECT finess, libelle FROM config "
                               "WHERE finess IS NOT NULL AND rowid = (SELECT min(rowid) FROM config)"));
    } else if (name == QLatin1String("catpers")) {
        Query q(db, QStringLiteral("INSERT INTO catpers (numcatpers, numcatpers2, libelle) VALUES (?, ?, ?)"));
        for (const CategoryRef& c : reference_categories())
            q.bind(c.numcatpers).bind(c.numcatpers2).bind(c.libelle).exec();
    } else if (name == QLatin1String("regle_compte")) {
        Query q(db, QStringLiteral("INSERT INTO regle_compte (prefixe, cible, libelle) VALUES (?, ?, ?)"));
        for (const AccountRuleRef& r : default_account_rules())
            q.bind(r.prefixe).bind(r.cible).bind(r.libelle).exec();
    }
}

} // namespace

bool table_exists(Database& db, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = lower(?)"),
                     {table})
               .toInt()
           > 0;
}

QStringList table_columns(Database& db, const QString& table)
{
    QStringList columns;
    Query q(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.bind(table).exec();
    while (q.next())
        columns << q.value(0).toString();
    return columns;
}

namespace {

// A CREATE TABLE text as a set of its parts (column definitions and table constraints), in
// lower case with single spaces; empty when it is not "name (parts)" alone.
QSet<QString> table_parts(const QString& create)
{
    const qsizetype open = create.indexOf(QLatin1Char('('));
    const qsizetype close = create.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open || !create.mid(close + 1).trimmed().isEmpty())
        return {};
    QSet<QString> parts;
    int depth = 0;
    QString part;
    const auto add = [&] {
        const QString canonical = part.simplified().toLower();
        if (!canonical.isEmpty())
            parts.insert(canonical);
        part.clear();
    };
    for (const QChar c : create.mid(open + 1, close - open - 1)) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        if (c == QLatin1Char(',') && depth == 0)
            add();
        else
            part += c;
    }
    add();
    return parts;
}

// The parts a table of ours may have: those of its definition and those an upgrade adds.
QSet<QString> known_parts(const TableDef& t)
{
    QSet<QString> parts = table_parts(QString::fromLatin1(t.create));
    for (const ColumnUpgrade& u : k_upgrades)
        if (qstrcmp(u.table, t.name) == 0)
            parts.insert(QString::fromLatin1(u.added).simplified().toLower());
    return parts;
}

QString not_ours(const QString& what)
{
    return QStringLiteral("la base contient %1, qui n'appartient pas à Tolka").arg(what);
}

} // namespace

QString newer_version_text()
{
    return QStringLiteral("Cette sauvegarde a été faite par une version plus récente de Tolka.");
}

std::optional<QString> foreign_schema(Database& db)
{
    if (db.scalar(QStringLiteral("PRAGMA user_version")).toInt() > k_schema_version)
        return newer_version_text();
    Query q(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    q.exec();
    while (q.next()) {
        const QString type = q.value(0).toString();
        const QString name = q.value(1).toString();
        const QString table = q.value(2).toString();
        const QString sql = q.value(3).toString();
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
            && (type == QLatin1String("table") || sql.isEmpty()))
            continue; // SQLite's own: the sequence of AUTOINCREMENT, statistics, the indexes of keys
        if (type == QLatin1String("table")) {
            const auto def = std::find_if(std::cbegin(k_tables), std::cend(k_tables), [&](const TableDef& t) {
                return name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0;
            });
            if (def == std::cend(k_tables))
                return not_ours(QStringLiteral("la table « %1 »").arg(name));
            const QSet<QString> parts = table_parts(sql);
            if (parts.isEmpty() || !known_parts(*def).contains(parts))
                return not_ours(QStringLiteral("une définition de la table « %1 »").arg(name));
        } else if (type == QLatin1String("index")) {
            const bool ours = std::any_of(std::cbegin(k_indexes), std::cend(k_indexes), [&](const Index& i) {
                return name.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0
                       && table.compare(QLatin1String(i.table), Qt::CaseInsensitive) == 0;
            });
            if (!ours)
                return not_ours(QStringLiteral("l'index « %1 »").arg(name));
        } else if (type == QLatin1String("trigger")) {
            return not_ours(QStringLiteral("le déclencheur « %1 »").arg(name));
        } else {
            return not_ours(QStringLiteral("la vue « %1 »").arg(name));
        }
    }
    return std::nullopt;
}

void create_missing_tables(Database& db)
{
    for (const TableDef& t : k_tables) {
        const QString name = QString::fromLatin1(t.name);
        if (table_exists(db, name))
            continue;
        db.exec(QString::fromLatin1(t.create));
        insert_reference_rows(db, name);
    }
}

bool has_column(Database& db, const QString& table, const char* expected)
{
    const QStringList columns = table_columns(db, table);
    return std::any_of(columns.cbegin(), columns.cend(),
                       [&](const QString& column) { return column.toLower() == QLatin1String(expected); });
}

void upgrade_columns(Database& db)
{
    for (const ColumnUpgrade& u : k_upgrades) {
        const QString table = QString::fromLatin1(u.table);
        if (!has_column(db, table, u.expected))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, QString::fromLatin1(u.added)));
    }
}

void repair_values(Database& db)
{
    for (const Repair& r : k_repairs)
        db.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL")
                    .arg(QLatin1String(r.table), QLatin1String(r.column), QLatin1String(r.value)));
}

void create_indexes(Database& db)
{
    for (const Index& i : k_indexes) {
        QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                          .arg(QLatin1String(i.name), QLatin1String(i.table), QLatin1String(i.columns));
        if (i.partial_of)
            sql += QStringLiteral(" WHERE ") + needs_repair(i.partial_of);
        db.exec(sql);
    }
}

bool schema_is_current(Database& db)
{
    if (db.scalar(QStringLiteral("PRAGMA user_version")).toInt() < k_schema_version)
        return false;
    QSet<QString> names;
    Query q(db, QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' OR type = 'index'"));
    q.exec();
    while (q.next())
        names.insert(q.value(0).toString());
    for (const TableDef& t : k_tables)
        if (!names.contains(QString::fromLatin1(t.name).toLower()))
            return false;
    for (const Index& i : k_indexes)
        if (!names.contains(QString::fromLatin1(i.name).toLower()))
            return false;
    for (const ColumnUpgrade& u : k_upgrades)
        if (!has_column(db, QString::fromLatin1(u.table), u.expected))
            return false;
    // Through the partial index for charge, a scan of one row per establishment-year for
    // recollement.
    for (const char* table : {"charge", "recollement"})
        if (db.scalar(
                  QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(QLatin1String(table), needs_repair(table)))
                .toInt()
            != 0)
            return false;
    return true;
}

void drop_indexes(Database& db)
{
    QStringList names;
    Query q(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'ix\\_%' ESCAPE '\\'"));
    q.exec();
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : names)
        db.exec(QStringLiteral("DROP INDEX %1").arg(name));
}

void prepare_schema(Database& db)
{
    // Most starts find everything in place: they only read, and take no write lock that
    // would wait for another program's transaction.
    if (schema_is_current(db))
        return;
    Transaction tx(db);
    create_missing_tables(db);
    upgrade_columns(db);
    repair_values(db);
    create_indexes(db);
    if (db.scalar(QStringLiteral("PRAGMA user_version")).toInt() < k_schema_version)
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(k_schema_version));
    tx.commit();
}

} // namespace tolka
