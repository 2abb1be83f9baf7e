#include "entry/staff_counts.h"

#include "core/numbers.h"
#include "data/database.h"
#include "entry/record_columns.h"

namespace tolka {

namespace {

using F = StaffFields;

const QList<Column<F>> k_medical = {
    {&F::ph, "ph"},       {&F::hospitalo_u, "HospitaloU"}, {&F::internes, "internes"}, {&F::assist, "assist"},
    {&F::nbvac, "nbvac"},
};
const QList<Column<F>> k_nonmedical = {
    {&F::adm, "adm"}, {&F::sgn, "sgn"}, {&F::reed, "reed"}, {&F::medt, "medt"}, {&F::ouvr, "ouvr"}, {&F::ces, "ces"},
};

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
    return same_values(*this, o, staff_check_order());
}

const QList<CheckedField<F>>& staff_check_order()
{
    static const QList<CheckedField<F>> order = {
        {&F::hospitalo_u, QStringLiteral("Hospitalo-U")},    {&F::internes, QStringLiteral("Internes et étudiants")},
        {&F::ouvr, QStringLiteral("Pers. ouvrier techn.")},  {&F::medt, QStringLiteral("Pers. Médico-tech.")},
        {&F::reed, QStringLiteral("Pers. de rééducation")},  {&F::adm, QStringLiteral("Pers. Administratif")},
        {&F::sgn, QStringLiteral("Pers. Soignant")},         {&F::ces, QStringLiteral("Emplois Aidés (CES,...)")},
        {&F::ph, QStringLiteral("Praticiens hospitaliers")}, {&F::assist, QStringLiteral("Assistants")},
        {&F::nbvac, QStringLiteral("Nbre de vacations")},
    };
    return order;
}

bool load_medical(Database& db, const SubsectionKey& key, StaffFields& fields)
{
    return load_row(db, QStringLiteral("effmed"), k_medical, k_medical_key, {key.finess, key.annee, key.numSSI}, fields);
}

bool load_nonmedical(Database& db, const SubsectionKey& key, int numcatpers, StaffFields& fields)
{
    return load_row(db, QStringLiteral("effnonmed"), k_nonmedical, k_nonmedical_key,
                    {key.finess, key.annee, key.numSSI, numcatpers}, fields);
}

void save_staff(Database& db, const SubsectionKey& key, int numcatpers, const StaffFields& fields)
{
    Transaction tx(db);
    save_row(db, QStringLiteral("effmed"), k_medical, k_medical_key, {key.finess, key.annee, key.numSSI}, fields);
    save_row(db, QStringLiteral("effnonmed"), k_nonmedical, k_nonmedical_key,
             {key.finess, key.annee, key.numSSI, numcatpers}, fields);
    tx.commit();
}

} // namespace tolka
