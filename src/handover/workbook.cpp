#include "core/xlsx_writer.h"
#include "handover/handover.h"

#include <algorithm>

namespace tolka {

namespace {

// Rows above the first table of a sheet: the title line, the table name, an empty row.
constexpr int k_first_table_row = 3;
// Column widths in characters, fitted to the longest text between these bounds; a label column
// may be wider, so that its labels are read whole beside the numbers.
constexpr double k_min_width = 6;
constexpr double k_max_width = 45;
constexpr double k_max_label_width = 100;

XlsxWriter::NumberFormat number_format(CellKind kind)
{
    switch (kind) {
    case CellKind::Whole: return XlsxWriter::NumberFormat::Whole;
    case CellKind::TwoDecimals: return XlsxWriter::NumberFormat::TwoDecimals;
    case CellKind::Percent: return XlsxWriter::NumberFormat::Percent;
    default: return XlsxWriter::NumberFormat::General;
    }
}

void write_sheet(XlsxWriter& xlsx, const StreamedTable& table)
{
    xlsx.add_sheet(table.sheet_name);
    xlsx.write_text(0, 0, table.subtitle, true);
    xlsx.write_text(1, 0, table.title, true);
    QList<double> widths;
    int r = k_first_table_row;
    int frozen_rows = k_first_table_row;
    int frozen_columns = 0;
    int header_start = k_first_table_row;
    for (qsizetype b = 0; b < table.blocks.size(); ++b) {
        const StreamedBlock& block = table.blocks.at(b);
        if (!block.heading.isEmpty())
            xlsx.write_text(r++, 0, block.heading, true);
        const int first = r;
        // Each row goes to the file as it comes.
        block.rows([&](const ShownRow& row) {
            if (widths.size() < row.size())
                widths.resize(row.size(), k_min_width);
            for (int c = 0; c < row.size(); ++c) {
                const ShownCell& cell = row.at(c);
                if (cell.is_number())
                    xlsx.write_number(r, c, *cell.number, number_format(cell.kind), cell.bold);
                else if (!cell.text.isEmpty())
                    xlsx.write_text(r, c, cell.text, cell.bold);
                // A bold text is about a tenth wider; the grouping spaces come with the format.
                const double width = cell.shown.trimmed().size() * (cell.bold ? 1.1 : 1.0) + 2;
                widths[c] = std::clamp(width, widths[c],
                                       std::max(widths[c], c < block.label_columns ? k_max_label_width : k_max_width));
            }
            ++r;
        });
        // The header rows of a sheet's only table stay in view and head every printed page;
        // tables one after the other have headers of their own, so only their labels do.
        if (b == 0) {
            header_start = first;
            if (table.blocks.size() == 1)
                frozen_rows = first + std::min(block.header_rows, r - first);
            frozen_columns = block.label_columns;
        }
        ++r;
    }
    for (int c = 0; c < widths.size(); ++c)
        xlsx.set_column_width(c, widths.at(c));
    xlsx.freeze_panes(frozen_rows, frozen_columns);
    xlsx.set_print_layout(table.subtitle + QStringLiteral(" - ") + table.title, header_start, frozen_rows - 1,
                          frozen_columns);
}

} // namespace

std::optional<QString> write_workbook_file(const QList<StreamedTable>& tables, const QString& path,
                                           const std::function<void(XlsxWriter&)>& after_tables)
{
    XlsxWriter xlsx(path);
    if (xlsx.ok()) {
        for (const StreamedTable& table : tables)
            write_sheet(xlsx, table);
        if (after_tables)
            after_tables(xlsx);
    }
    return xlsx.finish();
}

} // namespace tolka
