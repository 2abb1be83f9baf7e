#include "tables/rendering.h"

#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/text_rules.h"
#include "core/working_state.h"
#include "tables/cell_store.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <functional>

namespace tolka {

namespace {

// What a writer left on disk.
enum class Written {
    Complete,
    Partial, // the table lacked cells: the file holds the rows before the shortage
    None,    // the table has no cell: no file (an older file of that name is removed)
    Failed   // the file could not be written, or an older one removed: what bears its name is
             // left as it was (a write failure is reported)
};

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

// Walks the rectangle by counting positions, never comparing the stored coordinates; `row`
// receives the row counter and that row's texts. Returns false when the cells ran out (a
// missing cell shifts every later one, so the table cannot be shown further).
bool walk_rows(const Rectangle& rect, const std::function<void(int r, const QList<const QString*>& texts)>& row)
{
    qsizetype next = 0;
    const int width = rect.last_column - rect.first_column + 1;
    QList<const QString*> texts;
    texts.reserve(width);
    for (int r = rect.first_row; r <= rect.last_row; ++r) {
        if (next + width > rect.cells.size())
            return false;
        texts.clear();
        for (int i = 0; i < width; ++i)
            texts << &rect.cells.at(next++).valeur;
        row(r, texts);
    }
    return true;
}

// Writes what was built; a table without any cell leaves no file, not even an older one, so
// that a page never shows the cells of an earlier run.
// A table without cells leaves no file: one of an earlier run bearing its name is removed.
Written remove_stale(const QString& path)
{
    if (!QFile::remove(path) && QFileInfo::exists(path))
        return Written::Failed;
    return Written::None;
}

Written finish(UserInterface& ui, const QString& path, const QStringList& lines, bool empty, bool complete)
{
    if (empty) {
        ui.critical(k_shortage);
        return remove_stale(path);
    }
    if (!complete)
        ui.critical(k_shortage);
    if (!write_text_file(ui, path, lines))
        return Written::Failed;
    return complete ? Written::Complete : Written::Partial;
}

QString opening_tag(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Left: return QStringLiteral("<td align=\"left\">");
    case Alignment::Center: return QStringLiteral("<td align=\"center\">");
    case Alignment::Right: break;
    }
    return QStringLiteral("<td align=\"right\">");
}

} // namespace

QString RenderedTable::short_name() const
{
    return ending.mid(QStringLiteral(".tableau").size());
}

const QList<RenderedTable>& rendered_tables()
{
    static const QList<RenderedTable> tables = {
        {Table1, QStringLiteral("Tableau 1"), QStringLiteral("Tableau 1"), QStringLiteral(".tableau1"),
         QStringLiteral("Tableau 1")},
        {Table1B, QStringLiteral("Tableau 1b : Logist. Médicale"),
         QStringLiteral("Tableau 1B : Répartition de la logistique médicale"), QStringLiteral(".tableau1b"),
         QStringLiteral("Tableau 1B")},
        {Table2, QStringLiteral("Tableau 2"), QStringLiteral("Tableau 2"), QStringLiteral(".tableau2"),
         QStringLiteral("Tableau 2")},
        {TableSynthese, QStringLiteral("Tableau de synthèse"), QStringLiteral("Tableau de synthèse"),
         QStringLiteral(".tableau3"), QStringLiteral("Synthèse")},
        {TableFinal, QStringLiteral("Tableau Final"), QStringLiteral("Tableau Final"), QStringLiteral(".tableau4"),
         QStringLiteral("Tableau final")},
        {Table1C, QStringLiteral("Répartition des UO"), QStringLiteral("Répartition des UO"), QStringLiteral(".tableau1c"),
         QStringLiteral("Répartition UO")},
    };
    return tables;
}

const RenderedTable* find_rendered_table(const QString& short_name)
{
    for (const RenderedTable& t : rendered_tables())
        if (t.short_name() == short_name)
            return &t;
    return nullptr;
}

CellStyle cell_style(qint16 numero, int r, int c, int last_row, int last_column)
{
    CellStyle s;
    if (r == 0)
        s.marker = CellMarker::Header;
    // Where two alignment conditions hold, the later one wins.
    switch (numero) {
    case Table1:
        s.bold = r == 0 || r == 1 || r == 7 || r == 9 || c == 0;
        if (c == 0)
            s.alignment = Alignment::Left;
        if (r == 0 || r == 1)
            s.alignment = Alignment::Center;
        if (r == last_row && c != 0)
            s.marker = CellMarker::TwoDecimals;
        break;
    case Table1B:
        s.bold = r == 0 || c == 0;
        if (c == 0)
            s.alignment = Alignment::Left;
        if (r == 0)
            s.alignment = Alignment::Center;
        if ((r == 5 || r == 10) && c != 0)
            s.marker = CellMarker::TwoDecimals;
        break;
    case Table2:
        s.bold = r == 0 || r == last_row || r == last_row - 2 || c == 0 || c == last_column || c == last_column - 2;
        if (c == 0)
            s.alignment = Alignment::Left;
        if (r == 0)
            s.alignment = Alignment::Center;
        break;
    case TableSynthese:
    case TableFinal:
        s.bold = c == 1;
        if (c == 1)
            s.alignment = Alignment::Left;
        break;
    case Table1C: s.bold = r == 0 || c == 0 || c == last_column; break;
    default: break;
    }
    return s;
}

QString espaces_nbsp(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    return out;
}

QString chaine_nbsp(int n)
{
    return n > 0 ? QStringLiteral("&nbsp;").repeated(n) : QString();
}

namespace {

// The cell at row r, column c as its page shows it.
ShownCell shown_cell(const QString& text, const CellStyle& style, const QLocale& locale)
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
    if (style.marker == CellMarker::TwoDecimals) {
        cell.kind = CellKind::TwoDecimals;
        cell.shown = format_two_decimals_spaced(*cell.number, locale);
    } else {
        cell.kind = CellKind::Whole;
        cell.shown = format_whole_spaced(*cell.number);
    }
    return cell;
}

void append_cell(QString& out, const ShownCell& cell)
{
    out += opening_tag(cell.alignment);
    if (cell.bold)
        out += QStringLiteral("<b>");
    if (cell.kind == CellKind::Header) {
        // The padding comes from the text as stored, before its characters are escaped.
        const int n = 10 - static_cast<int>(character_count(cell.text) / 2);
        out += chaine_nbsp(n) + espaces_nbsp(html_escape(cell.text)) + chaine_nbsp(n);
    } else if (cell.is_number()) {
        out += html_number(cell.shown);
    } else {
        out += html_escape(cell.text);
    }
    out += cell.bold ? QStringLiteral("</b></td>") : QStringLiteral("</td>");
}

// Rows headed like the header row: in Table 1 the sub-section labels under the sections too.
int header_rows(qint16 numero, const Rectangle& rect)
{
    if (rect.first_row != 0 || rect.cells.isEmpty())
        return 0;
    return numero == Table1 && rect.last_row >= 1 ? 2 : 1;
}

// The rectangle as its page shows it; `complete` false when the cells ran out.
ShownBlock shown_block(qint16 numero, const Rectangle& rect, bool* complete)
{
    ShownBlock block;
    block.header_rows = header_rows(numero, rect);
    const QLocale locale;
    // A large table repeats many of its texts (zeros, dashes, equal counts): each text of one
    // style is read and formatted once.
    QHash<QString, ShownCell> shown[3];
    block.rows.reserve(rect.last_row - rect.first_row + 1);
    *complete = walk_rows(rect, [&](int r, const QList<const QString*>& texts) {
        ShownRow row;
        row.reserve(texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            const CellStyle s = cell_style(numero, r, rect.first_column + i, rect.last_row, rect.last_column);
            QHash<QString, ShownCell>& known = shown[static_cast<int>(s.marker)];
            auto found = known.constFind(*texts.at(i));
            if (found == known.cend())
                found = known.insert(*texts.at(i),
                                     shown_cell(*texts.at(i), CellStyle{false, Alignment::Right, s.marker}, locale));
            ShownCell cell = *found;
            cell.bold = s.bold;
            cell.alignment = s.alignment;
            row << cell;
        }
        block.rows << row;
    });
    return block;
}

Written write_csv(UserInterface& ui, const QString& path, const Rectangle& rect)
{
    QStringList lines;
    const QLocale locale;
    // A number is written with the decimal mark of this run, whichever mark it was stored
    // with; the header row holds labels only.
    const bool complete = walk_rows(rect, [&](int r, const QList<const QString*>& texts) {
        QString line;
        for (const QString* text : texts)
            line += csv_field(r == 0 ? *text : stored_number_in_locale(*text, locale));
        lines << line;
    });
    return finish(ui, path, lines, rect.cells.isEmpty(), complete);
}

Written write_html(WorkingState& state, UserInterface& ui, const QString& path, qint16 numero, const QString& title,
                   const Rectangle& rect)
{
    QStringList lines;
    entete(lines, title, state.title_line());
    bool complete = true;
    const ShownBlock block = shown_block(numero, rect, &complete);
    for (const ShownRow& row : block.rows) {
        QString line = QStringLiteral("<tr>");
        for (const ShownCell& cell : row)
            append_cell(line, cell);
        line += QStringLiteral("</tr>");
        lines << line;
    }
    if (complete)
        lines << QStringLiteral("</table></body></html>");
    return finish(ui, path, lines, rect.cells.isEmpty(), complete);
}

} // namespace

QString format_cellule(const QString& text, bool bold, Alignment alignment, CellMarker marker, const QLocale& locale)
{
    QString out;
    append_cell(out, shown_cell(text, CellStyle{bold, alignment, marker}, locale));
    return out;
}

QString not_generated_message()
{
    return QStringLiteral("Le tableau n'a pas encore été élaboré pour cet exercice : lancez « Elaboration des tableaux ».");
}

std::optional<ReadTable> read_shown_table(WorkingState& state, const RenderedTable& table)
{
    const Rectangle rect = read_rectangle(state, table.numero);
    if (rect.cells.isEmpty())
        return std::nullopt;
    ReadTable read;
    read.table.sheet_name = table.sheet;
    read.table.title = table.title;
    read.table.subtitle = state.title_line();
    read.table.blocks << shown_block(table.numero, rect, &read.complete);
    return read;
}

QStringList render_table(WorkingState& state, UserInterface& ui, const RenderedTable& table, bool open)
{
    QStringList written;
    if (!state.files_allowed(ui))
        return written;
    const QString csv = state.output_path(table.csv_ending());
    const QString html = state.output_path(table.html_ending());
    const auto on_disk = [](Written w) { return w == Written::Complete || w == Written::Partial; };
    Written page = Written::None;
    const bool done = run_db_action(ui, [&] {
        // Both files of one click show the same cells: they are read once.
        const Rectangle rect = read_rectangle(state, table.numero);
        // A table that the generation never built for this year, or whose cells cannot be
        // placed, is said so once, and no page is written or opened.
        if (rect.cells.isEmpty()) {
            ui.critical(rect.readable ? not_generated_message() : k_shortage);
            remove_stale(csv);
            page = remove_stale(html);
            return;
        }
        if (on_disk(write_csv(ui, csv, rect)))
            written << csv;
        page = write_html(state, ui, html, table.numero, table.title, rect);
        if (on_disk(page))
            written << html;
    });
    if (done && open && on_disk(page))
        ouverture_htm(ui, html);
    return written;
}

} // namespace tolka
