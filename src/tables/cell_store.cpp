#include "tables/cell_store.h"

#include "data/database.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

namespace tolka {

CellStore::CellStore(Database& db, const QString& finess, qint16 annee) : m_db(db), m_finess(finess), m_annee(annee)
{
}

CellStore::~CellStore()
{
    // Cells are flushed by their owner unless a failure is on its way up.
    Q_ASSERT((m_waiting.empty() && !m_replacing) || std::uncaught_exceptions() > 0);
}

namespace {

// Rows of one multi-row insert: enough that the cost of running a statement is shared out,
// few enough that its text and bindings stay small.
constexpr int k_rows_per_insert = 32;

bool index_order(qint16 numero_a, qint16 ligne_a, qint16 colonne_a, qint16 numero_b, qint16 ligne_b, qint16 colonne_b)
{
    return std::tie(numero_a, ligne_a, colonne_a) < std::tie(numero_b, ligne_b, colonne_b);
}

// Sorts waiting cells in index order, those at one place in the order they were written.
template <typename Cells>
void sort_in_index_order(Cells& cells)
{
    using Cell = typename Cells::value_type;
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return index_order(a.numero, a.ligne, a.colonne, b.numero, b.ligne, b.colonne);
    });
}

// A stored coordinate as a 16-bit integer; nothing for a text, a fraction, a missing value or
// a number beyond 16 bits, which would otherwise be read as another cell's place.
std::optional<qint16> coordinate(std::optional<qint64> stored)
{
    if (!stored || *stored < std::numeric_limits<qint16>::min() || *stored > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(*stored);
}

} // namespace

void CellStore::ecrit_cellule(qint16 numero, qint16 ligne, qint16 colonne, const QString& valeur)
{
    m_waiting.push_back(Waiting{numero, ligne, colonne, false, m_texts.size(), 0});
    m_texts << valeur;
}

void CellStore::ecrit_cellule_utf8(qint16 numero, qint16 ligne, qint16 colonne, QByteArrayView utf8)
{
    m_waiting.push_back(Waiting{numero, ligne, colonne, true, static_cast<qsizetype>(m_utf8.size()), utf8.size()});
    m_utf8.append(utf8.data(), static_cast<size_t>(utf8.size()));
}

BulkStatement& CellStore::insert_statement(std::unique_ptr<BulkStatement>& statement, int rows)
{
    if (!statement) {
        const QStringList columns{QStringLiteral("numero"), QStringLiteral("ligne"),  QStringLiteral("colonne"),
                                  QStringLiteral("valeur"), QStringLiteral("finess"), QStringLiteral("annee")};
        statement = std::make_unique<BulkStatement>(m_db, insert_rows_sql(QStringLiteral("tableaux"), columns, rows));
        // The values every row shares keep their binding.
        for (int row = 0; row < rows; ++row) {
            statement->bind(6 * row + 4, m_finess);
            statement->bind(6 * row + 5, m_annee);
        }
    }
    return *statement;
}

void CellStore::bind(BulkStatement& statement, int row, const Waiting& cell)
{
    const int first = 6 * row;
    statement.bind(first, cell.numero);
    statement.bind(first + 1, cell.ligne);
    statement.bind(first + 2, cell.colonne);
    // An empty text is stored as a text of length zero, never as a missing value.
    if (cell.utf8)
        statement.bind_utf8(first + 3, QByteArrayView(m_utf8.data() + cell.start, cell.size));
    else
        statement.bind(first + 3, m_texts.at(cell.start));
}

void CellStore::flush()
{
    std::vector<Waiting> cells = std::exchange(m_waiting, {});
    sort_in_index_order(cells);
    for (auto first = cells.begin(); first != cells.end();) {
        const qint16 numero = first->numero;
        const auto last = std::find_if(first, cells.end(), [numero](const Waiting& c) { return c.numero != numero; });
        write_table(numero, std::vector<Waiting>(first, last));
        first = last;
    }
    if (m_replacing)
        delete_unreplaced_tables();
    m_replacing = false;
    m_replaced.clear();
    m_utf8.clear();
    m_texts.clear();
}

void CellStore::flush_table(qint16 numero)
{
    std::vector<Waiting> table;
    std::vector<Waiting> others;
    for (const Waiting& cell : m_waiting)
        (cell.numero == numero ? table : others).push_back(cell);
    m_waiting.swap(others);
    sort_in_index_order(table);
    // The texts of the cells written stay until the others are flushed too.
    write_table(numero, std::move(table));
}

void CellStore::write_table(qint16 numero, std::vector<Waiting> cells)
{
    const auto at = std::lower_bound(m_replaced.begin(), m_replaced.end(), numero);
    if (!m_replacing || (at != m_replaced.end() && *at == numero)) {
        insert(std::move(cells));
        return;
    }
    m_replaced.insert(at, numero);
    replace_table(numero, cells);
}

QByteArrayView CellStore::utf8(const Waiting& cell, QByteArray& converted) const
{
    if (cell.utf8)
        return QByteArrayView(m_utf8.data() + cell.start, cell.size);
    converted = m_texts.at(cell.start).toUtf8();
    return converted;
}

// The stored cells of the table and the new ones (in index order) are walked together: a stored
// cell at the place of a new one is paired with it (at one place, in the order of the rows and
// of the writing), and keeps its row, its text rewritten when it differs; the other stored cells
// are deleted and the other new ones inserted. Reading the table afterwards gives what deleting
// the stored cells and inserting the new ones would give.
void CellStore::replace_table(qint16 numero, const std::vector<Waiting>& cells)
{
    BulkStatement stored(m_db, QStringLiteral("SELECT rowid, ligne, colonne, valeur FROM tableaux WHERE finess = ? AND "
                                              "annee = ? AND numero = ? ORDER BY ligne, colonne, rowid"));
    stored.bind(0, m_finess);
    stored.bind(1, m_annee);
    stored.bind(2, numero);
    std::vector<qint64> deleted;
    std::vector<std::pair<qint64, size_t>> rewritten;
    std::vector<Waiting> added;
    size_t next = 0;
    QByteArray converted;
    while (stored.next()) {
        const qint64 rowid = *stored.stored_integer(0);
        const std::optional<qint16> ligne = coordinate(stored.stored_integer(1));
        const std::optional<qint16> colonne = coordinate(stored.stored_integer(2));
        if (!ligne || !colonne) {
            deleted.push_back(rowid);
            continue;
        }
        for (; next < cells.size() && index_order(numero, cells[next].ligne, cells[next].colonne, numero, *ligne, *colonne);
             ++next)
            added.push_back(cells[next]);
        if (next < cells.size() && cells[next].ligne == *ligne && cells[next].colonne == *colonne) {
            if (!stored.stored_text_equals(3, utf8(cells[next], converted)))
                rewritten.emplace_back(rowid, next);
            ++next;
        } else {
            deleted.push_back(rowid);
        }
    }
    added.insert(added.end(), cells.begin() + static_cast<std::ptrdiff_t>(next), cells.end());

    if (!rewritten.empty()) {
        BulkStatement update(m_db, QStringLiteral("UPDATE tableaux SET valeur = ? WHERE rowid = ?"));
        for (const auto& [rowid, cell] : rewritten) {
            if (cells[cell].utf8)
                update.bind_utf8(0, utf8(cells[cell], converted));
            else
                update.bind(0, m_texts.at(cells[cell].start));
            update.bind(1, rowid);
            update.exec();
        }
    }
    if (!deleted.empty()) {
        BulkStatement remove(m_db, QStringLiteral("DELETE FROM tableaux WHERE rowid = ?"));
        for (const qint64 rowid : deleted) {
            remove.bind(0, rowid);
            remove.exec();
        }
    }
    insert(std::move(added));
}

// The stored cells of the tables that no new cell replaced: those of the numbers between the
// replaced ones (each range read through the index), and those without a number.
void CellStore::delete_unreplaced_tables()
{
    const QString year = QStringLiteral("DELETE FROM tableaux WHERE finess = ? AND annee = ?");
    const QVariantList key{m_finess, int{m_annee}};
    if (m_replaced.empty()) {
        m_db.exec(year, key);
        return;
    }
    m_db.exec(year + QStringLiteral(" AND numero IS NULL"), key);
    m_db.exec(year + QStringLiteral(" AND numero < ?"), key + QVariantList{int{m_replaced.front()}});
    for (size_t i = 0; i + 1 < m_replaced.size(); ++i)
        m_db.exec(year + QStringLiteral(" AND numero > ? AND numero < ?"),
                  key + QVariantList{int{m_replaced[i]}, int{m_replaced[i + 1]}});
    m_db.exec(year + QStringLiteral(" AND numero > ?"), key + QVariantList{int{m_replaced.back()}});
}

void CellStore::insert(std::vector<Waiting> cells)
{
    size_t next = 0;
    if (cells.size() >= k_rows_per_insert) {
        BulkStatement& many = insert_statement(m_insert_many, k_rows_per_insert);
        for (; cells.size() - next >= k_rows_per_insert; next += k_rows_per_insert) {
            for (int row = 0; row < k_rows_per_insert; ++row)
                bind(many, row, cells[next + static_cast<size_t>(row)]);
            many.exec();
        }
    }
    if (next < cells.size()) {
        BulkStatement& one = insert_statement(m_insert_one, 1);
        for (; next < cells.size(); ++next) {
            bind(one, 0, cells[next]);
            one.exec();
        }
    }
}

QString CellStore::text(const Waiting& cell) const
{
    if (cell.utf8)
        return QString::fromUtf8(m_utf8.data() + cell.start, cell.size);
    return m_texts.at(cell.start);
}

QList<Cell> CellStore::read_table(qint16 numero, bool* readable)
{
    if (readable)
        *readable = true;
    // After clear(), a table not yet flushed holds the previous run's cells.
    if (m_replacing && !std::binary_search(m_replaced.begin(), m_replaced.end(), numero))
        return waiting_cells(numero);
    QList<Cell> cells;
    BulkStatement q(m_db, QStringLiteral("SELECT ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? "
                                         "AND numero = ? ORDER BY ligne, colonne"));
    q.bind(0, m_finess);
    q.bind(1, m_annee);
    q.bind(2, numero);
    while (q.next()) {
        const std::optional<qint16> ligne = coordinate(q.stored_integer(0));
        const std::optional<qint16> colonne = coordinate(q.stored_integer(1));
        if (!ligne || !colonne) {
            if (readable)
                *readable = false;
            return {};
        }
        cells << Cell{*ligne, *colonne, q.value(2).toString()};
    }
    // The waiting cells, where a flush would put them: after the stored ones at the same place.
    const QList<Cell> waiting = waiting_cells(numero);
    if (waiting.isEmpty())
        return cells;
    QList<Cell> merged;
    merged.reserve(cells.size() + waiting.size());
    qsizetype stored = 0;
    for (const Cell& cell : waiting) {
        for (; stored < cells.size()
               && std::tie(cells.at(stored).ligne, cells.at(stored).colonne) <= std::tie(cell.ligne, cell.colonne);
             ++stored)
            merged << cells.at(stored);
        merged << cell;
    }
    for (; stored < cells.size(); ++stored)
        merged << cells.at(stored);
    return merged;
}

QList<Cell> CellStore::waiting_cells(qint16 numero) const
{
    std::vector<Waiting> table;
    for (const Waiting& cell : m_waiting)
        if (cell.numero == numero)
            table.push_back(cell);
    std::stable_sort(table.begin(), table.end(), [](const Waiting& a, const Waiting& b) {
        return std::tie(a.ligne, a.colonne) < std::tie(b.ligne, b.colonne);
    });
    QList<Cell> cells;
    cells.reserve(static_cast<qsizetype>(table.size()));
    for (const Waiting& cell : table)
        cells << Cell{cell.ligne, cell.colonne, text(cell)};
    return cells;
}

void CellStore::clear()
{
    m_waiting.clear();
    m_utf8.clear();
    m_texts.clear();
    m_replacing = true;
    m_replaced.clear();
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess IS NULL"));
}

} // namespace tolka
