#include "staff/staff_rows.h"

#include "core/numbers.h"
#include "data/database.h"

#include <QVariant>

namespace tolka {

namespace {

// The staff rows of `table` with their sub-section (same establishment and year), its section
// and its charge row; a staff row whose sub-section or charge row is missing is not yielded.
QString joined(const QString& table)
{
    return QStringLiteral(" FROM ") + table
           + QStringLiteral(" JOIN SSI ON SSI.numSSI = %1.numSSI AND SSI.finess = %1.finess AND SSI.annee = %1.annee"
                            " JOIN SI ON SI.numSI = SSI.numSI"
                            " JOIN charge ON charge.numSSI = SSI.numSSI AND charge.annee = SSI.annee"
                            " AND charge.finess = SSI.finess"
                            " WHERE %1.finess = ? AND %1.annee = ?")
                 .arg(table);
}

const QString k_order = QStringLiteral(" ORDER BY SSI.numSI, SSI.typeSSI, SSI.numSSI");

const QString k_medical_counts = QStringLiteral(
    "effmed.ph + effmed.internes + effmed.assist + effmed.nbvac + effmed.HospitaloU");
const QString k_nonmedical_counts = QStringLiteral(
    "effnonmed.adm + effnonmed.sgn + effnonmed.reed + effnonmed.medt + effnonmed.ouvr + effnonmed.ces");

// The stored numbers of a staff table: the counts of `table` (added up in `precision`), named
// after the rows of the table that show them, and the personnel charges `charges` of their
// sub-sections.
QList<AmountSource> staff_amounts(const QString& table, const QStringList& counts, const QStringList& labels,
                                  Precision precision, const QString& charges)
{
    // The charge rows bring values, and may be two for a sub-section: every join stays in `rows`.
    const QString rows = QStringLiteral("FROM %1 t LEFT JOIN SSI s ON s.numSSI = t.numSSI AND s.finess = t.finess "
                                        "AND s.annee = t.annee "
                                        "LEFT JOIN charge c ON c.numSSI = t.numSSI AND c.finess = t.finess "
                                        "AND c.annee = t.annee")
                             .arg(table);
    const QString filter = QStringLiteral("WHERE t.finess = ? AND t.annee = ? ORDER BY t.numSSI");
    const QStringList names{QStringLiteral("s.libelle"), QStringLiteral("t.numSSI")};
    const auto name = [](const QVariantList& n) { return subsection_name(n.at(0), n.at(1)); };
    AmountSource staff{{}, names, rows, QString(), filter, name, precision};
    for (qsizetype i = 0; i < counts.size(); ++i)
        staff.columns << AmountColumn{QStringLiteral("t.") + counts.at(i), labels.at(i)};
    const AmountSource money{{{QStringLiteral("c.") + charges, QStringLiteral("Total en Euros")}},
                             names,
                             rows,
                             QString(),
                             filter,
                             name,
                             Precision::Double};
    return {staff, money};
}

// Checks the stored numbers first, inside the command's transaction: a value that no table can
// show is reported by the caller, and nothing is purged.
bool amounts_valid(Database& db, const QString& finess, qint16 annee, const QList<AmountSource>& sources,
                   std::optional<InvalidAmount>* invalid)
{
    *invalid = find_invalid_amount(db, finess, annee, sources);
    return !invalid->has_value();
}

// A stored value as a cell shows it: numbers in plain text, a missing value empty.
QString cell_text(const QVariant& value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: return plain_text(value.toDouble());
    default: return value.toString();
    }
}

// The first `count` values of the current row, as cells show them.
StaffColumn cell_texts(const Query& q, int count)
{
    StaffColumn column;
    for (int i = 0; i < count; ++i)
        column << cell_text(q.value(i));
    return column;
}

// Deletes the year's rows of a staff table whose counts add up to zero. A row with an empty
// count has an empty sum and stays.
void purge_zero_rows(Database& db, const QString& table, const QString& counts, const QString& finess, qint16 annee)
{
    db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE finess = ? AND annee = ? AND ") + counts
                + QStringLiteral(" = 0"),
            {finess, annee});
}

// Runs the query with the values bound and gives one column per row, of its first `width` values.
QList<StaffColumn> read_columns(Query& q, const QVariantList& values, int width)
{
    q.bind_all(values).exec();
    QList<StaffColumn> columns;
    while (q.next())
        columns << cell_texts(q, width);
    return columns;
}

// The condition that keeps the rows a purge would leave, for reading without deleting.
QString kept_rows(const QString& counts)
{
    return QStringLiteral(" AND coalesce(") + counts + QStringLiteral(" <> 0, 1)");
}

bool any_kept_row(Database& db, const QString& table, const QString& counts, const QString& finess, qint16 annee)
{
    return db.scalar(QStringLiteral("SELECT count(*)") + joined(table) + kept_rows(counts), {finess, annee}).toInt() > 0;
}

} // namespace

const QList<ShownCategory>& shown_categories()
{
    static const QList<ShownCategory> categories = {
        {2, QStringLiteral("Personnels non médicaux - Catégorie A"),
         QStringLiteral("Tableau Effectifs non médicaux Catégorie A")},
        {3, QStringLiteral("Personnels non médicaux - Catégorie B"),
         QStringLiteral("Tableau Effectifs non médicaux Catégorie B")},
        {4, QStringLiteral("Personnels non médicaux - Catégorie C et D"),
         QStringLiteral("Tableau Effectifs non médicaux Catégorie C et D")},
    };
    return categories;
}

QList<StaffColumn> read_medical_columns(Database& db, const QString& finess, qint16 annee, bool purge,
                                        std::optional<InvalidAmount>* invalid)
{
    Transaction transaction(db);
    // The totals of the medical table are single-precision sums of the counts.
    if (!amounts_valid(db, finess, annee,
                       staff_amounts(QStringLiteral("effmed"),
                                     {QStringLiteral("ph"), QStringLiteral("internes"), QStringLiteral("assist"),
                                      QStringLiteral("nbvac"), QStringLiteral("HospitaloU")},
                                     medical_labels().mid(k_first_total_row, 5), Precision::Single,
                                     QStringLiteral("persmed")),
                       invalid))
        return {};
    if (purge)
        purge_zero_rows(db, QStringLiteral("effmed"), k_medical_counts, finess, annee);
    Query q(db, QStringLiteral("SELECT SI.libelle, SSI.libelle, effmed.ph, effmed.internes, effmed.assist, "
                               "effmed.nbvac, effmed.HospitaloU, charge.persmed")
                    + joined(QStringLiteral("effmed")) + (purge ? QString() : kept_rows(k_medical_counts)) + k_order);
    const QList<StaffColumn> columns = read_columns(q, {finess, annee}, int(medical_labels().size()));
    transaction.commit();
    return columns;
}

NonMedicalColumns read_nonmedical_columns(Database& db, const QString& finess, qint16 annee, bool purge,
                                          std::optional<InvalidAmount>* invalid)
{
    Transaction transaction(db);
    if (!amounts_valid(db, finess, annee,
                       staff_amounts(QStringLiteral("effnonmed"),
                                     {QStringLiteral("adm"), QStringLiteral("sgn"), QStringLiteral("reed"),
                                      QStringLiteral("medt"), QStringLiteral("ouvr"), QStringLiteral("ces")},
                                     category_labels().mid(2, 6), Precision::Double, QStringLiteral("persnonmed")),
                       invalid))
        return {};
    if (purge)
        purge_zero_rows(db, QStringLiteral("effnonmed"), k_nonmedical_counts, finess, annee);
    const QString kept = purge ? QString() : kept_rows(k_nonmedical_counts);
    NonMedicalColumns read;

    // Each sub-section that has a staff row left in any category, once.
    Query charges(db, QStringLiteral("SELECT DISTINCT SI.libelle, SSI.libelle, charge.persnonmed, "
                                     "SSI.numSI, SSI.typeSSI, SSI.numSSI")
                          + joined(QStringLiteral("effnonmed")) + kept + k_order);
    read.charges = read_columns(charges, {finess, annee}, int(charges_labels().size()));

    constexpr int k_counts = 8; // labels, then adm, sgn, reed, medt, ouvr, ces
    Query category(db, QStringLiteral("SELECT SI.libelle, SSI.libelle, effnonmed.adm, effnonmed.sgn, effnonmed.reed, "
                                      "effnonmed.medt, effnonmed.ouvr, effnonmed.ces, "
                                      "effnonmed.adm + effnonmed.sgn + effnonmed.reed + effnonmed.medt "
                                      "+ effnonmed.ouvr")
                           + joined(QStringLiteral("effnonmed")) + kept + QStringLiteral(" AND effnonmed.numcatpers = ?")
                           + k_order);
    for (const ShownCategory& c : shown_categories()) {
        category.bind(finess).bind(annee).bind(c.numcatpers).exec();
        QList<StaffColumn> columns;
        while (category.next()) {
            StaffColumn column = cell_texts(category, k_counts);
            // Full-time equivalents without the assisted jobs, "# ##0.00".
            const QVariant fte = category.value(k_counts);
            column << (fte.isNull() ? QString() : format_two_decimals_spaced(fte.toDouble()));
            columns << column;
        }
        read.categories << columns;
    }
    transaction.commit();
    return read;
}

bool has_medical_rows(Database& db, const QString& finess, qint16 annee)
{
    return any_kept_row(db, QStringLiteral("effmed"), k_medical_counts, finess, annee);
}

bool has_nonmedical_rows(Database& db, const QString& finess, qint16 annee)
{
    return any_kept_row(db, QStringLiteral("effnonmed"), k_nonmedical_counts, finess, annee);
}

} // namespace tolka
