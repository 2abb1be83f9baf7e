#include "tables/rendering.h"

#include "core/csv_writer.h"
#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/page_writer.h"
#include "core/working_state.h"
#include "data/database.h"
#include "tables/cell_store.h"

#include <QHash>

#include <algorithm>

namespace tolka {

namespace {

const QString k_shortage = QStringLiteral("Pb lors de la réalisation du tableau");

// The cells of one table and the rectangle they are laid out on.
struct Rectangle {
    QList<Cell> cells;
    bool readable = true; // false when a stored coordinate is not a 16-bit integer
    int first_row = 0;
    int last_row = -1;
    int first_column = 0;
    int last_column = -1;
};

Rectangle read_rectangle(WorkingState& state, qint16 numero)
{
    Rectangle rect;
    CellStore store(state.base, state.finess_courant, state.annee_courante);
    rect.cells = store.read_table(numero, &rect.readable);
    if (rect.cells.isEmpty())
        return rect;
    // Ordered by ligne: the first and last cells hold the smallest and largest rows.
    rect.first_row = rect.cells.first().ligne;
    rect.last_row = rect.cells.last().ligne;
    const auto [min_cell, max_cell] = std::minmax_element(
        rect.cells.cbegin(), rect.cells.cend(), [](const Cell& a, const Cell& b) { return a.colonne < b.colonne; });
    rect.first_column = min_cell->colonne;
    rect.last_column = max_cell->colonne;
    return rect;
}

// A stored text as a cell of its style shows it. A number is written (in the CSV file) with the
// decimal mark of this run, whichever mark it was stored with; the header row holds labels only.
ShownCell styled_cell(const QString& text, const CellStyle& style, const QLocale& locale)
{
    ShownCell cell;
    cell.text = text;
    cell.shown = text;
    cell.bold = style.bold;
    cell.alignment = style.alignment;
    if (style.marker == CellMarker::Header) {
        cell.kind = CellKind::Header;
        return cell;
    }
    cell.number = read_stored_number(text);
    if (!cell.number)
        return cell;
    cell.text = stored_number_in_locale(text, locale);
    if (style.marker == CellMarker::TwoDecimals) {
        cell.kind = CellKind::TwoDecimals;
        cell.shown = format_two_decimals_spaced(*cell.number, locale);
    } else {
        cell.kind = CellKind::Whole;
        cell.shown = format_whole_spaced(*cell.number);
    }
    return cell;
}

// The cells of one table as its page shows them. A large table repeats many of its texts
// (zeros, dashes, equal counts): each text of one marker is read and formatted once, among
// the last few thousand texts.
class CellMaker {
public:
    CellMaker(const StoredTable& table, int last_row, int last_column)
        : m_style(table.style), m_last_row(last_row), m_last_column(last_column)
    {
    }

    ShownCell cell(int r, int c, const QString& text)
    {
        const CellStyle s = m_style.cell({r, c, m_last_row, m_last_column});
        QHash<QString, ShownCell>& same_marker = m_known[static_cast<int>(s.marker)];
        auto found = same_marker.constFind(text);
        if (found == same_marker.cend()) {
            if (same_marker.size() >= k_known)
                same_marker.clear();
            found = same_marker.insert(text, styled_cell(text, CellStyle{false, Alignment::Right, s.marker}, m_locale));
        }
        ShownCell cell = *found;
        cell.bold = s.bold;
        cell.alignment = s.alignment;
        return cell;
    }

private:
    static constexpr qsizetype k_known = 4096;
    const TableStyle& m_style;
    int m_last_row;
    int m_last_column;
    QLocale m_locale;
    QHash<QString, ShownCell> m_known[3];
};

int header_rows(const StoredTable& table, const Rectangle& rect)
{
    return rect.first_row == 0 ? std::min(table.style.header_rows, rect.last_row + 1) : 0;
}

// The rectangle as its page shows it, placing the cells by counting positions, never by
// their stored coordinates: a missing cell shifts every later one, so the rows stop at the
// first that the cells left cannot fill (`complete` false then).
ShownBlock stored_block(const StoredTable& table, const Rectangle& rect, bool* complete)
{
    ShownBlock block;
    if (!rect.cells.isEmpty())
        block.header_rows = header_rows(table, rect);
    CellMaker maker(table, rect.last_row, rect.last_column);
    const int width = rect.last_column - rect.first_column + 1;
    qsizetype next = 0;
    *complete = true;
    block.rows.reserve(rect.last_row - rect.first_row + 1);
    for (int r = rect.first_row; r <= rect.last_row; ++r) {
        if (next + width > rect.cells.size()) {
            *complete = false;
            break;
        }
        ShownRow row;
        row.reserve(width);
        for (int i = 0; i < width; ++i)
            row << maker.cell(r, rect.first_column + i, rect.cells.at(next++).valeur);
        block.rows << row;
    }
    return block;
}

// The same rows, read from the database as they are walked.
void walk_stored_rows(Database& db, const QString& finess, qint16 annee, const StoredTable& table, const Rectangle& rect,
                      const std::function<void(const ShownRow&)>& take)
{
    BulkStatement q(db, QStringLiteral("SELECT valeur FROM tableaux WHERE finess = ? AND annee = ? AND numero = ? "
                                       "ORDER BY ligne, colonne"));
    q.bind(0, finess);
    q.bind(1, annee);
    q.bind(2, table.numero);
    CellMaker maker(table, rect.last_row, rect.last_column);
    const int width = rect.last_column - rect.first_column + 1;
    ShownRow row;
    row.reserve(width);
    bool more = true;
    for (int r = rect.first_row; r <= rect.last_row && more; ++r) {
        row.clear();
        for (int i = 0; i < width && (more = q.next()); ++i)
            row << maker.cell(r, rect.first_column + i, q.value(0).toString());
        if (row.size() == width)
            take(row);
    }
}

struct ReadTable {
    ShownTable table;
    bool complete = true;
};

ReadTable shown_table(const WorkingState& state, const StoredTable& table, const Rectangle& rect)
{
    ReadTable read;
    read.table.sheet_name = table.sheet;
    read.table.title = table.title;
    read.table.subtitle = state.title_line();
    read.table.blocks << stored_block(table, rect, &read.complete);
    return read;
}

} // namespace

QString format_cellule(const QString& text, bool bold, Alignment alignment, CellMarker marker, const QLocale& locale)
{
    return page_cell(styled_cell(text, CellStyle{bold, alignment, marker}, locale));
}

QString not_generated_message()
{
    return QStringLiteral("Le tableau n'a pas encore été élaboré pour cet exercice : lancez « Elaboration des tableaux ».");
}

std::optional<StreamedStoredTable> stream_shown_table(WorkingState& state, const StoredTable& table)
{
    // The rectangle, and whether every cell has a 16-bit row and column (another tool may have
    // written others, which would be read as another cell's place).
    Query bounds(state.base,
                 QStringLiteral("SELECT count(*), min(ligne), max(ligne), min(colonne), max(colonne), "
                                "sum(CASE WHEN typeof(ligne) = 'integer' AND typeof(colonne) = 'integer' "
                                "AND ligne BETWEEN -32768 AND 32767 AND colonne BETWEEN -32768 AND 32767 "
                                "THEN 0 ELSE 1 END) FROM tableaux WHERE finess = ? AND annee = ? AND numero = ?"));
    bounds.bind(state.finess_courant).bind(state.annee_courante).bind(static_cast<int>(table.numero)).exec();
    if (!bounds.next() || bounds.value(0).toLongLong() == 0 || bounds.value(5).toLongLong() != 0)
        return std::nullopt;
    Rectangle rect;
    rect.first_row = bounds.value(1).toInt();
    rect.last_row = bounds.value(2).toInt();
    rect.first_column = bounds.value(3).toInt();
    rect.last_column = bounds.value(4).toInt();
    const qint64 cells = bounds.value(0).toLongLong();
    const qint64 needed = qint64(rect.last_row - rect.first_row + 1) * (rect.last_column - rect.first_column + 1);
    StreamedStoredTable read;
    read.complete = cells >= needed;
    read.table.sheet_name = table.sheet;
    read.table.title = table.title;
    read.table.subtitle = state.title_line();
    Database& db = state.base;
    const QString finess = state.finess_courant;
    const qint16 annee = state.annee_courante;
    read.table.blocks << StreamedBlock{QString(), header_rows(table, rect), 1,
                                       [&db, finess, annee, &table, rect](const std::function<void(const ShownRow&)>& take) {
        walk_stored_rows(db, finess, annee, table, rect, take);
                                       }};
    return read;
}

QStringList write_table_files(WorkingState& state, UserInterface& ui, const StoredTable& table, bool open)
{
    QStringList written;
    if (!state.files_allowed(ui))
        return written;
    const QString csv = state.output_path(table.csv_ending());
    const QString html = state.output_path(table.html_ending());
    bool page_written = false;
    const bool done = run_db_action(ui, [&] {
        // Both files of one click show the same cells: they are read once.
        const Rectangle rect = read_rectangle(state, table.numero);
        // A table that the generation never built for this year, or whose cells cannot be
        // placed, is said so once; no page is written or opened, and none of an earlier run is
        // left to be.
        if (rect.cells.isEmpty()) {
            ui.critical(rect.readable ? not_generated_message() : k_shortage);
            remove_stale_file(csv);
            remove_stale_file(html);
            return;
        }
        const ReadTable read = shown_table(state, table, rect);
        // Each file of a table that lacks cells says so, and holds the rows before the shortage.
        if (!read.complete)
            ui.critical(k_shortage);
        if (write_csv_file(ui, csv, read.table))
            written << csv;
        if (!read.complete)
            ui.critical(k_shortage);
        page_written = write_page_file(ui, html, read.table, read.complete);
        if (page_written)
            written << html;
    });
    if (done && open && page_written)
        ouverture_htm(ui, html);
    return written;
}

} // namespace tolka
