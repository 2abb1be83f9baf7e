#include "tables/rendering.h"

#include "core/csv_writer.h"
#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/page_writer.h"
#include "core/working_state.h"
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

// The rectangle as its page shows it, placing the cells by counting positions, never by
// their stored coordinates: a missing cell shifts every later one, so the rows stop at the
// first that the cells left cannot fill (`complete` false then).
ShownBlock stored_block(const StoredTable& table, const Rectangle& rect, bool* complete)
{
    ShownBlock block;
    if (rect.first_row == 0 && !rect.cells.isEmpty())
        block.header_rows = std::min(table.style.header_rows, rect.last_row + 1);
    const QLocale locale;
    // A large table repeats many of its texts (zeros, dashes, equal counts): each text of one
    // marker is read and formatted once.
    QHash<QString, ShownCell> known[3];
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
        for (int i = 0; i < width; ++i) {
            const QString& text = rect.cells.at(next++).valeur;
            const CellStyle s = table.style.cell({r, rect.first_column + i, rect.last_row, rect.last_column});
            QHash<QString, ShownCell>& same_marker = known[static_cast<int>(s.marker)];
            auto found = same_marker.constFind(text);
            if (found == same_marker.cend())
                found = same_marker.insert(text, styled_cell(text, CellStyle{false, Alignment::Right, s.marker}, locale));
            ShownCell cell = *found;
            cell.bold = s.bold;
            cell.alignment = s.alignment;
            row << cell;
        }
        block.rows << row;
    }
    return block;
}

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

std::optional<ReadTable> read_shown_table(WorkingState& state, const StoredTable& table)
{
    const Rectangle rect = read_rectangle(state, table.numero);
    if (rect.cells.isEmpty())
        return std::nullopt;
    return shown_table(state, table, rect);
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
