/*
 * Reads and writes one recollement row as five texts. Loading and saving go through the same
 * column table and key, so a column added there takes part in both. The separate check order
 * decides which fields count when two records are compared, and in which sequence the window
 * validates them.
 */
#include "entry/complementary.h"

#include "core/numbers.h"
#include "data/database.h"
#include "entry/record_columns.h"

namespace tolka {

namespace {

using Compl = ComplementaryFields;

const QList<Column<Compl>> k_columns = {
    {&Compl::medgratuit, "medgratuit"}, {&Compl::compte603, "compte603"},   {&Compl::compte672, "compte672"},
    {&Compl::compte675, "compte675"},   {&Compl::autres_dep, "autres_dep"},
};
// Callers bind finess first, then annee, to match these placeholders.
const QString k_recollement_key = QStringLiteral("finess = ? AND annee = ?");

} // namespace

bool ComplementaryFields::same_entries(const ComplementaryFields& o) const
{
    // A field left out of the check order would also stop counting as an edit here.
    return same_values(*this, o, complementary_check_order());
}

const QList<CheckedField<Compl>>& complementary_check_order()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
    static const QList<CheckedField<Compl>> order = {
        {&Compl::medgratuit, QStringLiteral("Médicament distribué à titre gracieux")},
        {&Compl::compte675, QStringLiteral("Comptes 675")},
        {&Compl::compte672, QStringLiteral("Comptes 672")},
        {&Compl::compte603, QStringLiteral("Compte 603")},
        {&Compl::autres_dep, QStringLiteral("Autres charges")},
    };
    return order;
}

std::optional<ComplementaryFields> load_complementary(Database& db, const QString& finess, qint16 annee)
{
    ComplementaryFields fields;
    if (!load_row(db, QStringLiteral("recollement"), k_columns, k_recollement_key, {finess, annee}, fields))
        return std::nullopt;
    return fields;
}

void save_complementary(Database& db, const QString& finess, qint16 annee, const ComplementaryFields& fields)
{
    save_row(db, QStringLiteral("recollement"), k_columns, k_recollement_key, {finess, annee}, fields);
}

} // namespace tolka
