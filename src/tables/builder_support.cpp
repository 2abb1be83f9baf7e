/*
 * Turns numbers into cell texts and back, and reads the entry tables for the cost-table builders.
 * Numeric cells go through one path: a database value becomes a double, then a text handed to the
 * cell store, and the caller gets back the number that text stands for, so later sums agree with
 * what the cells show. The read functions return plain rows or hashes and leave amounts as
 * variants, so a missing value becomes 0 only when it is converted. SharedReads keeps two of these
 * hashes so that they are queried once per instance.
 */
#include "tables/builder_support.h"

#include "core/numbers.h"
#include "data/database.h"
#include "tables/cell_store.h"

#include <array>
#include <cmath>

namespace tolka::builders {

// m_numbers is built from m_locale, so m_locale must stay declared before it in the class.
TableWriter::TableWriter(CellStore& cells, qint16 numero) : m_cells(cells), m_numero(numero), m_numbers(m_locale)
{
}

void TableWriter::text(int ligne, int colonne, const QString& valeur)
{
    // Coordinates must fit 16 bits: the cast would turn 32768 into -32768.
    m_cells.ecrit_cellule(m_numero, static_cast<qint16>(ligne), static_cast<qint16>(colonne), valeur);
}

double TableWriter::number(int ligne, int colonne, double value)
{
    double read_back = 0.0;
    // Most texts are written straight into bytes, without a QString.
    std::array<char, PlainNumbers::k_ascii_size> buffer;
    // A size of 0 means no byte text was produced, and the QString route is taken instead. Both
    // routes set read_back. The store copies the bytes, so the local buffer may go away on return.
    if (const int size = m_numbers.ascii_text(value, buffer.data(), &read_back))
        m_cells.ecrit_cellule_utf8(m_numero, static_cast<qint16>(ligne), static_cast<qint16>(colonne),
                                   QByteArrayView(buffer.data(), size));
    else
        text(ligne, colonne, m_numbers.text(value, &read_back));
    return read_back;
}

double TableWriter::field(int ligne, int colonne, const QVariant& value)
{
    return number(ligne, colonne, amount(value));
}

double cell_value(const QString& text, const QLocale& locale)
{
    return parse_number(text, locale).value_or(0.0);
}

double through_text(double value, const QLocale& locale)
{
    // With 15 digits, 0.1 + 0.2 (0.30000000000000004 as a double) comes back as 0.3.
    return cell_value(plain_text(value, locale), locale);
}

double whole_amount(double value)
{
    // whole() answers only when the result fits 32 bits; nearbyint covers the rest and, in the
    // default rounding mode, also takes halves to even.
    if (const std::optional<qint32> w = whole(value))
        return *w;
    return std::nearbyint(value);
}

std::optional<int> count_subsections(Database& db, const QString& finess, qint16 annee, int first, int second)
{
    // Passing one section twice still counts each row once, since the two tests are joined by OR.
    // With no match the count is a row holding 0, not an empty result.
    Query q(db, QStringLiteral("SELECT count(*) FROM SSI WHERE finess = ? AND annee = ? AND (numSI = ? OR numSI = ?)"));
    q.bind(finess).bind(annee).bind(first).bind(second).exec();
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

QList<SubSection> read_subsections(Database& db, const QString& finess, qint16 annee, int first, int second)
{
    QList<SubSection> rows;
    Query q(db, QStringLiteral("SELECT numSSI, numSI, libelle FROM SSI WHERE finess = ? AND annee = ? "
                               "AND (numSI = ? OR numSI = ?) ORDER BY numSI, numSSI"));
    q.bind(finess).bind(annee).bind(first).bind(second).exec();
    while (q.next())
        rows << SubSection{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
    return rows;
}

QList<ReceivingRow> read_receiving_rows(Database& db, const QString& finess, qint16 annee)
{
    QList<ReceivingRow> rows;
    // The inner joins drop a charge row whose sub-section or section is not found. Sub-sections
    // are also matched on finess and annee, because the same numSSI may exist for another
    // establishment or year; sections are matched by number alone.
    Query q(db, QStringLiteral(
                    "SELECT c.numSSI, c.numSI, si.libelle, ssi.libelle, c.groupe1, c.groupe2, c.groupe3, c.groupe4, "
                    "c.credexc, c.recsubs, c.nbuo "
                    "FROM charge c INNER JOIN SSI ssi ON ssi.numSSI = c.numSSI INNER JOIN SI si ON si.numSI = c.numSI "
                    "WHERE c.finess = ? AND c.annee = ? AND ssi.finess = c.finess AND ssi.annee = c.annee "
                    "AND (c.numSI = ? OR c.numSI = ? OR c.numSI = ?) "
                    "ORDER BY c.numSI, c.numSSI"));
    q.bind(finess).bind(annee).bind(1).bind(2).bind(6).exec();
    while (q.next()) {
        ReceivingRow row;
        row.numSSI = q.value(0).toInt();
        row.numSI = q.value(1).toInt();
        row.section_label = q.value(2).toString();
        row.label = q.value(3).toString();
        row.groupe1 = q.value(4);
        row.groupe2 = q.value(5);
        row.groupe3 = q.value(6);
        row.groupe4 = q.value(7);
        row.credexc = q.value(8);
        row.recsubs = q.value(9);
        row.nbuo = q.value(10);
        rows << row;
    }
    return rows;
}

QHash<int, ChargeRow> read_charge_rows(Database& db, const QString& finess, qint16 annee)
{
    QHash<int, ChargeRow> rows;
    // Ordering by rowid makes the row kept for a duplicate sub-section predictable: the one with
    // the smallest rowid.
    Query q(db, QStringLiteral("SELECT numSSI, groupe1, groupe2, groupe3, groupe4, credexc, recsubs, nbuo, UO "
                               "FROM charge WHERE finess = ? AND annee = ? ORDER BY rowid"));
    q.bind(finess).bind(annee).exec();
    while (q.next()) {
        const int numSSI = q.value(0).toInt();
        if (rows.contains(numSSI))
            continue;
        rows.insert(numSSI, ChargeRow{q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6), q.value(7),
                                      q.value(8)});
    }
    return rows;
}

QHash<qint64, QVariant> read_distribution(Database& db, const QString& finess, qint16 annee)
{
    QHash<qint64, QVariant> units;
    // In the order of the year's index, so without sorting: the rows of one pair come together,
    // the one written first (smallest rowid) first.
    BulkStatement q(db, QStringLiteral("SELECT nssi1, nssi2, nbuo FROM ssi_repuo WHERE finess = ? AND annee = ? "
                                       "ORDER BY nssi1, nssi2, rowid"));
    q.bind(0, finess);
    q.bind(1, annee);
    // The flag is needed because 0 is itself a valid key, for the pair (0, 0), and would otherwise
    // look already seen.
    bool first = true;
    qint64 previous = 0;
    while (q.next()) {
        const qint64 key = pair_key(q.integer(0), q.integer(1));
        // insert() replaces an existing value, so without this test the last row of a pair would
        // win. Sorted rows make comparing with the previous key enough: for (3, 7), (3, 7), (3,
        // 8), the second is skipped.
        if (first || key != previous)
            units.insert(key, q.value(2));
        first = false;
        previous = key;
    }
    return units;
}

SharedReads::SharedReads(Database& db, const QString& finess, qint16 annee) : m_db(db), m_finess(finess), m_annee(annee)
{
}

const QHash<int, ChargeRow>& SharedReads::charge_rows()
{
    // The optional tells "not read yet" from "read and empty", so a year without rows is not
    // queried again. The returned reference lives as long as this object.
    if (!m_charge_rows)
        m_charge_rows = read_charge_rows(m_db, m_finess, m_annee);
    return *m_charge_rows;
}

const QHash<qint64, QVariant>& SharedReads::distribution()
{
    if (!m_distribution)
        m_distribution = read_distribution(m_db, m_finess, m_annee);
    return *m_distribution;
}

} // namespace tolka::builders
