#include "core/stored_amounts.h"

#include "data/database.h"

#include <QStringList>

#include <algorithm>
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

namespace {

// Beyond these sums of magnitudes the rows are read one by one: far enough inside each
// precision's range that no sum of such values, in any order, can leave it.
constexpr double k_double_bound = 1e300;
constexpr double k_single_bound = 1e30;

// Whether the database holds the value as a number. Not named is_number: compiled in one batch
// with the other sources, a file-local is_number would hide core's (numbers.h) from the
// file-local code of every source after it.
bool stored_as_number(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double;
}

// True when every column of every source holds only finite numbers and missing values, and
// the count of each column's values times their largest magnitude adds up below the bound of
// its precision: then no value is invalid. A text or a blob is the largest value of its
// column, an infinity its largest or smallest.
bool all_valid_at_a_glance(Database& db, const QString& finess, qint16 annee, const QList<AmountSource>& sources)
{
    double double_sum = 0.0;
    double single_sum = 0.0;
    for (const AmountSource& source : sources) {
        QStringList aggregates;
        for (const AmountColumn& c : source.columns)
            aggregates << QStringLiteral("max(%1), min(%1), count(%1)").arg(c.column);
        BulkStatement q(db, QStringLiteral("SELECT ") + aggregates.join(QStringLiteral(", ")) + QLatin1Char(' ')
                                + source.rows + QLatin1Char(' ') + source.filter);
        q.bind(0, finess);
        q.bind(1, annee);
        if (!q.next())
            return false;
        double& sum = source.precision == Precision::Single ? single_sum : double_sum;
        for (int i = 0; i < source.columns.size(); ++i) {
            const double count = q.value(3 * i + 2).toDouble();
            if (count == 0.0)
                continue;
            const QVariant largest = q.value(3 * i);
            const QVariant smallest = q.value(3 * i + 1);
            if (!stored_as_number(largest) || !stored_as_number(smallest))
                return false;
            const double magnitude = std::max(std::fabs(largest.toDouble()), std::fabs(smallest.toDouble()));
            if (!std::isfinite(magnitude))
                return false;
            sum += count * magnitude;
        }
    }
    return double_sum < k_double_bound && single_sum < k_single_bound;
}

} // namespace

std::optional<InvalidAmount> find_invalid_amount(Database& db, const QString& finess, qint16 annee,
                                                 const QList<AmountSource>& sources)
{
    if (all_valid_at_a_glance(db, finess, annee, sources))
        return std::nullopt;
    // Sums of magnitudes bound every sum and difference a table makes of these values.
    double double_total = 0.0;
    float single_total = 0.0f;
    for (const AmountSource& source : sources) {
        QStringList columns;
        for (const AmountColumn& c : source.columns)
            columns << c.column;
        Query q(db, QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(", ")
                        + source.names.join(QStringLiteral(", ")) + QLatin1Char(' ') + source.rows + QLatin1Char(' ')
                        + source.naming + source.filter);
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
