#include "core/stored_amounts.h"

#include "data/database.h"

#include <QStringList>

#include <cmath>

namespace tolka {

QString invalid_amount_text(const InvalidAmount& invalid)
{
    // A column label that ends with its own abbreviation point ("Crédits Exception.") takes no second one.
    const QString end = invalid.column.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return QStringLiteral("Montant invalide : %1, %2%3").arg(invalid.subsection, invalid.column, end);
}

QString subsection_name(const QVariant& label, const QVariant& numSSI)
{
    if (!label.isNull() && !label.toString().isEmpty())
        return label.toString();
    return QStringLiteral("sous-section n° %1").arg(numSSI.toString());
}

std::optional<InvalidAmount> find_invalid_amount(Database& db, const QString& finess, qint16 annee,
                                                 const QList<AmountSource>& sources)
{
    // Sums of magnitudes bound every sum and difference a table makes of these values.
    double double_total = 0.0;
    float single_total = 0.0f;
    for (const AmountSource& source : sources) {
        QStringList columns;
        for (const AmountColumn& c : source.columns)
            columns << c.column;
        Query q(db, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(", ")
                        + source.names.join(QStringLiteral(", ")) + QLatin1Char(' ') + source.from);
        q.bind(finess).bind(int{annee}).exec();
        while (q.next()) {
            for (int i = 0; i < source.columns.size(); ++i) {
                const QVariant stored = q.value(i);
                if (stored.isNull())
                    continue;
                bool numeric = false;
                const double value = stored.toDouble(&numeric);
                bool valid = numeric && std::isfinite(value);
                if (valid && source.precision == Precision::Single) {
                    single_total += std::fabs(static_cast<float>(value));
                    valid = std::isfinite(single_total);
                } else if (valid) {
                    double_total += std::fabs(value);
                    valid = std::isfinite(double_total);
                }
                if (valid)
                    continue;
                QVariantList names;
                for (qsizetype n = 0; n < source.names.size(); ++n)
                    names << q.value(int(source.columns.size() + n));
                return InvalidAmount{source.name(names), source.columns.at(i).label};
            }
        }
    }
    return std::nullopt;
}

} // namespace tolka
