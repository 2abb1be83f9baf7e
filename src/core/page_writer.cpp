#include "core/page_writer.h"

#include "core/generated_files.h"
#include "core/text_rules.h"

#include <algorithm>

namespace tolka {

namespace {

QString align_attribute(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Left: return QStringLiteral(" align=\"left\"");
    case Alignment::Center: return QStringLiteral(" align=\"center\"");
    case Alignment::Right: break;
    }
    return QStringLiteral(" align=\"right\"");
}

// The print style: landscape A4, small text, header rows repeated on every sheet, rows never
// split; a page with a print section (below) prints that instead of what follows it.
const QStringList k_print_style_lines = {
    QStringLiteral("<style>"),
    QStringLiteral("@page { size: A4 landscape; margin: 10mm }"),
    QStringLiteral("@media screen { .print { display: none } }"),
    QStringLiteral("@media print {"),
    QStringLiteral("body { font: 7pt \"DejaVu Sans\", Arial, sans-serif }"),
    QStringLiteral("h1 { font-size: 10pt } h2 { font-size: 8.5pt }"),
    QStringLiteral("table { border-collapse: collapse } .print table { margin-bottom: 6pt }"),
    QStringLiteral("td { padding: 1pt 2pt } thead { display: table-header-group } tr { break-inside: avoid }"),
    QStringLiteral(".print ~ * { display: none }"),
    QStringLiteral("}"),
    QStringLiteral("</style>"),
};

// The printed sheet's width for a table, in points: A4 landscape within its margins, less a
// tenth for what the estimate below leaves out; the print size of its text.
constexpr double k_sheet_points = (297.0 - 20.0) / 25.4 * 72.0 * 0.9;
constexpr double k_print_points = 7.0;

// About how wide a cell prints, in points: its characters at the print size (a space or a
// no-break space about half as wide as the others, bold a tenth wider), its padding and rule.
// A text that can wrap counts for its longest word, or 24 characters when that is more.
double printed_width(const ShownCell& cell)
{
    if (cell.covered)
        return 0;
    const bool header = cell.kind == CellKind::Header;
    const QString& text = cell.is_number() ? cell.shown : cell.text;
    const bool wraps = !cell.is_number() && !header && text.contains(QLatin1Char(' '));
    double em = 0;
    double word = 0;
    double longest = 0;
    for (QChar c : text) {
        const bool space = c == QLatin1Char(' ') || c == QChar(0x00A0);
        const double w = space ? 0.32 : 0.66;
        em += w;
        word = space && wraps ? 0 : word + w;
        longest = std::max(longest, word);
    }
    if (header) {
        // The "&nbsp;" padding on either side.
        const int n = 10 - static_cast<int>(character_count(cell.text) / 2);
        em += n > 0 ? 2 * n * 0.32 : 0;
    }
    if (wraps)
        em = std::max(longest, std::min(em, 24 * 0.66));
    return em * k_print_points * (cell.bold ? 1.1 : 1.0) + 5;
}

// The columns of each printed slice of a block's width: its label columns, then as many of the
// others as fit on a sheet; one slice when the whole block fits.
QList<QList<int>> print_slices(const QList<double>& widths, int label_columns)
{
    const int n = static_cast<int>(widths.size());
    const int labels = std::min(label_columns, n);
    double label_width = 0;
    QList<int> slice;
    for (int c = 0; c < labels; ++c) {
        label_width += widths.at(c);
        slice << c;
    }
    const QList<int> label_slice = slice;
    QList<QList<int>> slices;
    double x = label_width;
    for (int c = labels; c < n; ++c) {
        if (x + widths.at(c) > k_sheet_points && slice.size() > labels) {
            slices << slice;
            slice = label_slice;
            x = label_width;
        }
        slice << c;
        x += widths.at(c);
    }
    if (slice.size() > labels || slices.isEmpty())
        slices << slice;
    return slices;
}

// One block as the page writes it: its lines, and for its print slices each row's cells (the
// HTML of each, "" for a covered one) and each column's printed width.
struct WrittenBlock {
    QStringList lines;
    QList<QStringList> cells;
    QList<double> widths;
    int header_rows = 0;
    int label_columns = 1;
};

// A block's rows, its header rows within <thead> so that a printed table repeats them on
// every sheet.
WrittenBlock write_block(const StreamedBlock& block, const PageFormat& format)
{
    WrittenBlock out;
    out.label_columns = block.label_columns;
    int r = 0;
    block.rows([&](const ShownRow& row) {
        if (r == 0 && block.header_rows > 0)
            out.lines << QStringLiteral("<thead>");
        QStringList cells;
        if (out.widths.size() < row.size())
            out.widths.resize(row.size(), 0);
        for (qsizetype c = 0; c < row.size(); ++c) {
            const ShownCell& cell = row.at(c);
            cells << (cell.covered ? QString() : page_cell(cell, format));
            out.widths[c] = std::max(out.widths[c], printed_width(cell));
        }
        if (format.line_per_cell) {
            out.lines << QStringLiteral("<tr>");
            for (const QString& cell : cells)
                if (!cell.isEmpty())
                    out.lines << cell;
            out.lines << QStringLiteral("</tr>");
        } else {
            out.lines << QStringLiteral("<tr>") + cells.join(QString()) + QStringLiteral("</tr>");
        }
        out.cells << cells;
        if (++r == block.header_rows)
            out.lines << QStringLiteral("</thead>");
    });
    // A table shorter than its header rows.
    if (r > 0 && r < block.header_rows)
        out.lines << QStringLiteral("</thead>");
    out.header_rows = std::min(r, block.header_rows);
    return out;
}

// What a table too wide for a printed sheet prints instead (a browser cuts what does not fit
// and cannot slice a table's width): every block again, in slices of its columns that each fit
// a landscape A4 sheet at the print size, each with its label columns and header rows; nothing
// for a table that fits. Shown only on paper.
QStringList print_section(const StreamedTable& table, const QList<WrittenBlock>& blocks)
{
    QList<QList<QList<int>>> slices;
    bool wide = false;
    for (const WrittenBlock& block : blocks) {
        slices << print_slices(block.widths, block.label_columns);
        wide = wide || slices.last().size() > 1;
    }
    if (!wide)
        return {};
    QStringList lines{QStringLiteral("<div class=\"print\">")};
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        const WrittenBlock& block = blocks.at(b);
        if (b > 0)
            lines << QStringLiteral("<hr><h2>") + html_escape(table.blocks.at(b).heading) + QStringLiteral("</h2>");
        for (const QList<int>& columns : slices.at(b)) {
            lines << QStringLiteral("<table border=\"1\">");
            for (qsizetype r = 0; r < block.cells.size(); ++r) {
                if (r == 0 && block.header_rows > 0)
                    lines << QStringLiteral("<thead>");
                QString line = QStringLiteral("<tr>");
                for (int c : columns)
                    line += block.cells.at(r).value(c);
                lines << line + QStringLiteral("</tr>");
                if (r + 1 == block.header_rows)
                    lines << QStringLiteral("</thead>");
            }
            lines << QStringLiteral("</table>");
        }
    }
    lines << QStringLiteral("</div>");
    return lines;
}

} // namespace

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

QString page_cell(const ShownCell& cell, const PageFormat& format)
{
    const bool bold = format.cell_attributes && cell.bold;
    QString out = QStringLiteral("<td");
    if (format.cell_attributes)
        out += align_attribute(cell.alignment);
    if (cell.row_span > 0)
        out += QStringLiteral(" rowspan=") + QString::number(cell.row_span);
    out += bold ? QStringLiteral("><b>") : QStringLiteral(">");
    if (cell.kind == CellKind::Header) {
        // The padding comes from the text as stored, before its characters are escaped.
        const int n = 10 - static_cast<int>(character_count(cell.text) / 2);
        out += chaine_nbsp(n) + espaces_nbsp(html_escape(cell.text)) + chaine_nbsp(n);
    } else if (cell.is_number()) {
        // Its grouping spaces as "&nbsp;": a number never wraps nor reads as two.
        out += espaces_nbsp(cell.shown);
    } else {
        out += html_escape(cell.text);
    }
    out += bold ? QStringLiteral("</b></td>") : QStringLiteral("</td>");
    return out;
}

const QStringList& print_style()
{
    return k_print_style_lines;
}

QStringList page_lines(const StreamedTable& table, bool complete)
{
    QList<WrittenBlock> blocks;
    for (const StreamedBlock& block : table.blocks)
        blocks << write_block(block, table.page);
    QStringList head;
    entete(head, table.page_title(), table.subtitle);
    // The print style goes in the document's head, which the head's first line opens; the print
    // section under the titles, before the line that opens the table.
    QStringList lines{QStringLiteral("<!DOCTYPE html>")};
    if (!head.isEmpty())
        lines << head.takeFirst();
    lines << k_print_style_lines;
    const QString opening = head.isEmpty() ? QString() : head.takeLast();
    lines << head << print_section(table, blocks);
    if (!opening.isEmpty())
        lines << opening;
    for (qsizetype b = 0; b < table.blocks.size(); ++b) {
        // The first block sits under the page's own head; each later one gets a table of its own.
        if (b > 0) {
            lines << QStringLiteral("</table><p><hr><h2>") + html_escape(table.blocks.at(b).heading)
                         + QStringLiteral("</h2><p>");
            lines << QStringLiteral("<table border=1>");
        }
        lines << blocks.at(b).lines;
    }
    if (complete && table.page.closing_line)
        lines << QStringLiteral("</table></body></html>");
    return lines;
}

QStringList page_lines(const ShownTable& table, bool complete)
{
    return page_lines(streamed(table), complete);
}

bool write_page_file(UserInterface& ui, const QString& path, const StreamedTable& table, bool complete)
{
    return write_text_file(ui, path, page_lines(table, complete));
}

bool write_page_file(UserInterface& ui, const QString& path, const ShownTable& table, bool complete)
{
    return write_text_file(ui, path, page_lines(table, complete));
}

} // namespace tolka
