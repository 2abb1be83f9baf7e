#include "entry/complementary.h"

#include "app/numbers.h"
#include "data/database.h"

namespace tolka {

namespace {

using F = ComplementaryFields;

const QList<QPair<QString F::*, const char*>> k_columns = {
    {&F::medgratuit, "medgratuit"}, {&F::compte603, "compte603"}, {&F::compte672, "compte672"},
    {&F::compte675, "compte675"},   {&F::autres_dep, "autres_dep"},
};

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
    Query q(db, QStringLiteral("SELECT medgratuit, compte603, compte672, compte675, autres_dep FROM recollement "
                               "WHERE finess = ? AND annee = ?"));
    q.bind(finess).bind(annee).exec();
    if (!q.next())
        return std::nullopt;
    ComplementaryFields fields;
    for (int i = 0; i < k_columns.size(); ++i) {
        fields.*(k_columns[i].first) = field_text_of(q.value(i));
    }
    return fields;
}

void save_complementary(Database& db, const QString& finess, qint16 annee, const ComplementaryFields& fields)
{
    QVariantList values;
    for (const auto& c : k_columns)
        values << field_number(fields.*(c.first));
    values << finess << annee;
    db.exec(QStringLiteral("UPDATE recollement SET medgratuit = ?, compte603 = ?, compte672 = ?, compte675 = ?, "
                           "autres_dep = ? WHERE finess = ? AND annee = ?"),
            values);
}

} // namespace tolka
