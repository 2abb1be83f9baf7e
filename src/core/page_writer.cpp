#include "core/page_writer.h"

#include "core/generated_files.h"
#include "core/text_rules.h"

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

void append_row(QStringList& lines, const ShownRow& row, const PageFormat& format)
{
    if (format.line_per_cell) {
        lines << QStringLiteral("<tr>");
        for (const ShownCell& cell : row)
            if (!cell.covered)
                lines << page_cell(cell, format);
        lines << QStringLiteral("</tr>");
        return;
    }
    QString line = QStringLiteral("<tr>");
    for (const ShownCell& cell : row)
        if (!cell.covered)
            line += page_cell(cell, format);
    lines << line + QStringLiteral("</tr>");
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
        out += html_number(cell.shown);
    } else {
        out += html_escape(cell.text);
    }
    out += bold ? QStringLiteral("</b></td>") : QStringLiteral("</td>");
    return out;
}

QStringList page_lines(const StreamedTable& table, bool complete)
{
    QStringList lines;
    entete(lines, table.page_title(), table.subtitle);
    for (qsizetype b = 0; b < table.blocks.size(); ++b) {
        const StreamedBlock& block = table.blocks.at(b);
        // The first block sits under the page's own head; each later one gets a table of its own.
        if (b > 0) {
            lines << QStringLiteral("</table><p><hr><h2>") + html_escape(block.heading) + QStringLiteral("</h2><p>");
            lines << QStringLiteral("<table border=1>");
        }
        block.rows([&](const ShownRow& row) { append_row(lines, row, table.page); });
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
