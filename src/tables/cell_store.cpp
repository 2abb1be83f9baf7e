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
    Q_ASSERT(m_waiting.empty() || std::uncaught_exceptions() > 0);
}

namespace {

// Rows of one multi-row insert: enough that the cost of running a statement is shared out,
// few enough that its text and bindings stay small.
constexpr int k_rows_per_insert = 32;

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
    insert(std::exchange(m_waiting, {}));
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
    // The texts of the cells inserted stay until the others are flushed too.
    insert(std::move(table));
}

void CellStore::insert(std::vector<Waiting> cells)
{
    std::stable_sort(cells.begin(), cells.end(), [](const Waiting& a, const Waiting& b) {
        return std::tie(a.numero, a.ligne, a.colonne) < std::tie(b.numero, b.ligne, b.colonne);
    });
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

namespace {

// A stored coordinate as a 16-bit integer; nothing for a text, a fraction, a missing value or
// a number beyond 16 bits, which would otherwise be read as another cell's place.
std::optional<qint16> coordinate(const QVariant& stored)
{
    const int type = stored.typeId();
    if (stored.isNull() || (type != QMetaType::LongLong && type != QMetaType::Int))
        return std::nullopt;
    const qlonglong value = stored.toLongLong();
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(value);
}

} // namespace

QList<Cell> CellStore::read_table(qint16 numero, bool* readable)
{
    if (readable)
        *readable = true;
    QList<Cell> cells;
    BulkStatement q(m_db, QStringLiteral("SELECT ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? "
                                         "AND numero = ? ORDER BY ligne, colonne"));
    q.bind(0, m_finess);
    q.bind(1, m_annee);
    q.bind(2, numero);
    while (q.next()) {
        const std::optional<qint16> ligne = coordinate(q.value(0));
        const std::optional<qint16> colonne = coordinate(q.value(1));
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
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess = ? AND annee = ?"), {m_finess, int{m_annee}});
    m_db.exec(QStringLiteral("DELETE FROM tableaux WHERE finess IS NULL"));
}

} // namespace tolka
