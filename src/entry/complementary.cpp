#include "entry/complementary.h"

#include "core/numbers.h"
#include "data/database.h"
#include "entry/record_columns.h"

namespace tolka {

namespace {

using F = ComplementaryFields;

const QList<Column<F>> k_columns = {
    {&F::medgratuit, "medgratuit"}, {&F::compte603, "compte603"},   {&F::compte672, "compte672"},
    {&F::compte675, "compte675"},   {&F::autres_dep, "autres_dep"},
};
const QString k_key = QStringLiteral("finess = ? AND annee = ?");

} // namespace

bool ComplementaryFields::same_entries(const ComplementaryFields& o) const
{
    return same_values(*this, o, complementary_check_order());
}

const QList<CheckedField<F>>& complementary_check_order()
{
    static const QList<CheckedField<F>> order = {
        {&F::medgratuit, QStringLiteral("Médicament distribué à titre gracieux")},
        {&F::compte675, QStringLiteral("Comptes 675")},
        {&F::compte672, QStringLiteral("Comptes 672")},
        {&F::compte603, QStringLiteral("Compte 603")},
        {&F::autres_dep, QStringLiteral("Autres charges")},
    };
    return order;
}

std::optional<ComplementaryFields> load_complementary(Database& db, const QString& finess, qint16 annee)
{
    ComplementaryFields fields;
    if (!load_row(db, QStringLiteral("recollement"), k_columns, k_key, {finess, annee}, fields))
        return std::nullopt;
    return fields;
}

void save_complementary(Database& db, const QString& finess, qint16 annee, const ComplementaryFields& fields)
{
    save_row(db, QStringLiteral("recollement"), k_columns, k_key, {finess, annee}, fields);
}

} // namespace tolka
