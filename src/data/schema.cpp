#include "data/schema.h"

#include "data/database.h"
#include "data/reference_data.h"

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

const char* const k_repairs[] = {
    "UPDATE recollement SET autres_dep = 0 WHERE autres_dep IS NULL",
    "UPDATE charge SET recsubs_pmed = 0 WHERE recsubs_pmed IS NULL",
    "UPDATE charge SET recsubs_pnmed = 0 WHERE recsubs_pnmed IS NULL",
    "UPDATE charge SET persmed_b = persmed + med_ded_mad - med_suppl_mad + recsubs_pmed - reconst_hono "
    "WHERE persmed_b IS NULL",
    "UPDATE charge SET persnonmed_b = persnonmed + nmed_ded_mad - nmed_suppl_mad + recsubs_pnmed "
    "WHERE persnonmed_b IS NULL",
};

// Every query of one establishment-year goes through one of these.
const char* const k_indexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_ssi_year ON SSI (finess, annee, numSI, typeSSI)",
    "CREATE INDEX IF NOT EXISTS ix_charge_year ON charge (finess, annee, numSSI)",
    "CREATE INDEX IF NOT EXISTS ix_effmed_year ON effmed (finess, annee, numSSI)",
    "CREATE INDEX IF NOT EXISTS ix_effnonmed_year ON effnonmed (finess, annee, numSSI, numcatpers)",
    "CREATE INDEX IF NOT EXISTS ix_recollement_year ON recollement (finess, annee)",
    "CREATE INDEX IF NOT EXISTS ix_ssi_repuo_year ON ssi_repuo (finess, annee, nssi1, nssi2)",
    "CREATE INDEX IF NOT EXISTS ix_tableaux_year ON tableaux (finess, annee, numero, ligne, colonne)",
};

// Our own schema changes, ordered; user_version records the last one applied.
constexpr int k_schema_version = 1;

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
    } else if (name == QLatin1String("catpers")) {
        Query q(db, QStringLiteral("INSERT INTO catpers (numcatpers, numcatpers2, libelle) VALUES (?, ?, ?)"));
        for (const CategoryRef& c : reference_categories())
            q.bind(c.numcatpers).bind(c.numcatpers2).bind(c.libelle).exec();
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

void upgrade_columns(Database& db)
{
    for (const ColumnUpgrade& u : k_upgrades) {
        const QString table = QString::fromLatin1(u.table);
        bool present = false;
        for (const QString& column : table_columns(db, table))
            present = present || column.toLower() == QLatin1String(u.expected);
        if (!present)
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, QString::fromLatin1(u.added)));
    }
}

void repair_values(Database& db)
{
    for (const char* sql : k_repairs)
        db.exec(QString::fromLatin1(sql));
}

void create_indexes(Database& db)
{
    for (const char* sql : k_indexes)
        db.exec(QString::fromLatin1(sql));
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
