/*
 * Stores and reads the staff counts of one sub-section, which lie in two tables: one effmed row,
 * and one effnonmed row per category. Two column lists pair the texts of StaffFields with their
 * columns, and load_row and save_row build their SQL from them. Each load fills its own half of
 * the struct, while save_staff writes both halves. Saving only updates, so the rows must already
 * exist, which ensure_staff_rows sees to.
 */
#include "entry/staff_counts.h"

#include "core/numbers.h"
#include "data/database.h"
#include "entry/record_columns.h"

namespace tolka {

namespace {

using Staff = StaffFields;

// The order here sets the SELECT list, the positions read back and the values bound in the UPDATE,
// so moving a pair keeps them in step.
const QList<Column<Staff>> k_medical = {
    {&Staff::ph, "ph"},
    {&Staff::hospitalo_u, "HospitaloU"},
    {&Staff::internes, "internes"},
    {&Staff::assist, "assist"},
    {&Staff::nbvac, "nbvac"},
};
const QList<Column<Staff>> k_nonmedical = {
    {&Staff::adm, "adm"},   {&Staff::sgn, "sgn"},   {&Staff::reed, "reed"},
    {&Staff::medt, "medt"}, {&Staff::ouvr, "ouvr"}, {&Staff::ces, "ces"},
};

// The placeholders are filled by position: key lists must follow this order, and save_row binds
// them after the column values.
const QString k_medical_key = QStringLiteral("finess = ? AND annee = ? AND numSSI = ?");
const QString k_nonmedical_key = QStringLiteral("finess = ? AND annee = ? AND numSSI = ? AND numcatpers = ?");

} // namespace

void ensure_staff_rows(Database& db, const SubsectionKey& key)
{
    Transaction tx(db);
    const QVariantList k{key.finess, key.annee, key.numSSI};
    if (db.scalar(QStringLiteral("SELECT count(*) FROM effmed WHERE ") + k_medical_key, k).toInt() == 0)
        db.exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                               "VALUES (?, ?, ?, 0, 0, 0, 0, 0)"),
                k);
    // The categories are fixed here, whereas staff_categories reads them from catpers; the two
    // must agree, since saving adds no row.
    for (int c = 2; c <= 4; ++c) {
        const QVariantList kc = k + QVariantList{c};
        if (db.scalar(QStringLiteral("SELECT count(*) FROM effnonmed WHERE ") + k_nonmedical_key, kc).toInt() == 0)
            db.exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, "
                                   "ouvr, ces) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0)"),
                    kc);
    }
    tx.commit();
}

QList<StaffCategory> staff_categories(Database& db)
{
    QList<StaffCategory> categories;
    Query q(db, QStringLiteral("SELECT numcatpers, libelle FROM catpers WHERE numcatpers2 = 2 ORDER BY numcatpers"));
    q.exec();
    while (q.next())
        categories << StaffCategory{q.value(0).toInt(), q.value(1).toString()};
    return categories;
}

bool StaffFields::same_entries(const StaffFields& o) const
{
    // The check order doubles as the list of fields to compare, so a field left out of it would
    // have its edits go unnoticed.
    return same_values(*this, o, staff_check_order());
}

const QList<CheckedField<Staff>>& staff_check_order()
{
    static const QList<CheckedField<Staff>> order = {
        {&Staff::hospitalo_u, QStringLiteral("Hospitalo-U")},    {&Staff::internes, QStringLiteral("Internes et étudiants")},
        {&Staff::ouvr, QStringLiteral("Pers. ouvrier techn.")},  {&Staff::medt, QStringLiteral("Pers. Médico-tech.")},
        {&Staff::reed, QStringLiteral("Pers. de rééducation")},  {&Staff::adm, QStringLiteral("Pers. Administratif")},
        {&Staff::sgn, QStringLiteral("Pers. Soignant")},         {&Staff::ces, QStringLiteral("Emplois Aidés (CES,...)")},
        {&Staff::ph, QStringLiteral("Praticiens hospitaliers")}, {&Staff::assist, QStringLiteral("Assistants")},
        {&Staff::nbvac, QStringLiteral("Nbre de vacations")},
    };
    return order;
}

bool load_medical(Database& db, const SubsectionKey& key, StaffFields& fields)
{
    return load_row(db, QStringLiteral("effmed"), k_medical, k_medical_key, {key.finess, key.annee, key.numSSI}, fields);
}

// Only the six non-medical texts change, so one struct can keep its medical half while categories
// are swapped.
bool load_nonmedical(Database& db, const SubsectionKey& key, int numcatpers, StaffFields& fields)
{
    return load_row(db, QStringLiteral("effnonmed"), k_nonmedical, k_nonmedical_key,
                    {key.finess, key.annee, key.numSSI, numcatpers}, fields);
}

void save_staff(Database& db, const SubsectionKey& key, int numcatpers, const StaffFields& fields)
{
    // Both updates are committed together, so the two halves of the record do not drift apart.
    Transaction tx(db);
    save_row(db, QStringLiteral("effmed"), k_medical, k_medical_key, {key.finess, key.annee, key.numSSI}, fields);
    save_row(db, QStringLiteral("effnonmed"), k_nonmedical, k_nonmedical_key,
             {key.finess, key.annee, key.numSSI, numcatpers}, fields);
    tx.commit();
}

} // namespace tolka
