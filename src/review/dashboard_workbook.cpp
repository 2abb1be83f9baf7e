#include "review/dashboard_workbook.h"

#include "core/working_state.h"
#include "core/xlsx_writer.h"
#include "review/referential.h"

#include <xlsxwriter.h>

namespace tolka {

namespace {

// The workbook writes a table under its sheet's title line, its name and an empty row, then the
// comparison's one header row: its first line is on the fifth row.
constexpr int k_comparison_first_line_row = 4;

const QString k_comparison_sheet = QStringLiteral("Comparaison");
const QString k_dashboard_sheet = QStringLiteral("Tableau de bord");
// Rows of the sheet's own table of groups.
constexpr int k_groups_header_row = 3;
// The charts beside that table, one under the other.
constexpr int k_charts_column = 7;
constexpr int k_rows_per_chart = 24;

// Fills and outlines as the window's and the PDF's charts tell series apart: dark, light,
// white with diagonal lines, middle with a grid, all outlined in black.
struct WorkbookLook {
    lxw_color_t fill;
    uint8_t pattern; // LXW_CHART_PATTERN_NONE: a plain fill
};
constexpr WorkbookLook k_workbook_looks[] = {
    {0x284678, LXW_CHART_PATTERN_NONE},
    {0xAFC3DC, LXW_CHART_PATTERN_NONE},
    {0xF5F5F5, LXW_CHART_PATTERN_WIDE_UPWARD_DIAGONAL},
    {0x7D8C6E, LXW_CHART_PATTERN_LARGE_GRID},
};

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// "$D$5": the absolute reference of a zero-based cell.
QString cell_reference(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return QStringLiteral("$%1$%2").arg(letters).arg(row + 1);
}

QString quoted_sheet(const QString& sheet)
{
    return sheet.contains(QLatin1Char(' ')) ? QStringLiteral("'%1'").arg(sheet) : sheet;
}

// "=Sheet!$D$5:$D$9", or "=(Sheet!$D$5,Sheet!$D$9,...)" for cells apart.
QString range_formula(const QString& sheet, const QList<int>& rows, int column)
{
    const QString prefix = quoted_sheet(sheet) + QLatin1Char('!');
    bool contiguous = true;
    for (qsizetype i = 1; i < rows.size(); ++i)
        contiguous = contiguous && rows[i] == rows[i - 1] + 1;
    if (contiguous && !rows.isEmpty())
        return QLatin1Char('=') + prefix + cell_reference(rows.first(), column)
               + (rows.size() > 1 ? QLatin1Char(':') + cell_reference(rows.last(), column) : QString());
    QStringList cells;
    for (int row : rows)
        cells << prefix + cell_reference(row, column);
    return QStringLiteral("=(") + cells.join(QLatin1Char(',')) + QLatin1Char(')');
}

void style_series(lxw_chart_series* series, int look)
{
    const WorkbookLook& l = k_workbook_looks[look % 4];
    lxw_chart_line outline{};
    outline.color = LXW_COLOR_BLACK;
    outline.width = 0.75;
    chart_series_set_line(series, &outline);
    if (l.pattern == LXW_CHART_PATTERN_NONE) {
        lxw_chart_fill fill{};
        fill.color = l.fill;
        chart_series_set_fill(series, &fill);
    } else {
        lxw_chart_pattern pattern{};
        pattern.type = l.pattern;
        pattern.fg_color = LXW_COLOR_BLACK;
        pattern.bg_color = l.fill;
        chart_series_set_pattern(series, &pattern);
    }
}

lxw_chart_series* add_series(lxw_chart* chart, const QString& name, const QString& categories, const QString& values,
                             int look)
{
    lxw_chart_series* series = chart_add_series(chart, utf8(categories).constData(), utf8(values).constData());
    // The categories are labels: a spreadsheet reads them as texts (the library, writing its
    // sheets row after row, keeps no cells to find that out itself).
    if (series && series->categories)
        series->categories->has_string_cache = LXW_TRUE;
    chart_series_set_name(series, utf8(name).constData());
    style_series(series, look);
    return series;
}

// A chart with its title, axis names and the values' format. Each is set once: the library
// does not free a text it replaces.
lxw_chart* new_chart(XlsxWriter& xlsx, uint8_t type, const DashboardChart& chart)
{
    lxw_chart* c = workbook_add_chart(xlsx.library_workbook(), type);
    chart_title_set_name(c, utf8(chart.title).constData());
    // A bar chart's x axis is the library's horizontal one, its values; y its categories.
    const bool bars = type == LXW_CHART_BAR;
    lxw_chart_axis* categories = bars ? c->y_axis : c->x_axis;
    lxw_chart_axis* values = bars ? c->x_axis : c->y_axis;
    chart_axis_set_name(categories, utf8(chart.category_axis).constData());
    chart_axis_set_name(values, utf8(chart.value_axis).constData());
    // Excel's grouping and currency text, which a French spreadsheet shows "1 234 567 €".
    chart_axis_set_num_format(values, chart.decimals > 0 ? "#,##0.00 \"€\"" : "#,##0 \"€\"");
    if (bars)
        chart_axis_set_reverse(categories); // the largest change on top, as in the PDF
    chart_legend_set_position(c, LXW_CHART_LEGEND_BOTTOM);
    return c;
}

void place_chart(XlsxWriter& xlsx, lxw_chart* chart, int index)
{
    lxw_chart_options options{};
    options.x_scale = 1.6;
    options.y_scale = 1.45;
    worksheet_insert_chart_opt(xlsx.library_sheet(), lxw_row_t(index * k_rows_per_chart), k_charts_column, chart, &options);
}

} // namespace

int comparison_sheet_row(int line)
{
    return k_comparison_first_line_row + line;
}

std::optional<DashboardSheet> read_dashboard_sheet(WorkingState& state)
{
    const std::optional<int> previous = previous_year(state.base, state.finess_courant, state.annee_courante);
    if (!previous)
        return std::nullopt;
    QString invalid;
    std::optional<Comparison> comparison = compare_years(state.base, state.finess_courant, state.annee_courante, *previous,
                                                         load_referential(state.base), &invalid);
    const std::optional<QList<DashboardSection>> sections = comparison ? section_groups(state.base, state.finess_courant,
                                                                                        state.annee_courante, &invalid)
                                                                       : std::nullopt;
    if (!comparison || !sections)
        return std::nullopt;
    DashboardSheet sheet;
    sheet.data = dashboard_data(*comparison, *previous, *sections);
    sheet.comparison = std::move(*comparison);
    return sheet;
}

void write_dashboard_sheet(XlsxWriter& xlsx, const DashboardSheet& sheet, const QString& subtitle)
{
    const Comparison& comparison = sheet.comparison;
    const DashboardData& data = sheet.data;
    const QList<DashboardChart> charts = dashboard_charts(data);
    const QStringList header = comparison_header(comparison.with_referential);
    const auto column = [&](const char* name) { return int(header.indexOf(QString::fromUtf8(name))); };
    const int section_column = column("Section");
    const int label_column = column("Sous-section");
    const int charges_column = column("Charges nettes N");
    const int previous_charges_column = column("Charges nettes N-1");
    const int change_column = column("Écart");
    const int cost_column = column("Coût UO N");
    const int previous_cost_column = column("Coût UO N-1");
    const int low_column = column("Référentiel coût UO bas");
    const int high_column = column("Référentiel coût UO haut");
    const QString current = QString::number(data.annee);
    const QString previous = QString::number(data.previous);

    xlsx.add_sheet(k_dashboard_sheet);
    xlsx.write_text(0, 0, subtitle, true);
    xlsx.write_text(1, 0, QStringLiteral("Tableau de bord"), true);
    // The direct charges by group, which the comparison does not show.
    xlsx.write_text(k_groups_header_row, 0, QStringLiteral("Section"), true);
    for (int g = 0; g < 4; ++g)
        xlsx.write_text(k_groups_header_row, 1 + g, QStringLiteral("Groupe %1").arg(g + 1), true);
    QList<int> group_rows;
    for (qsizetype s = 0; s < data.sections.size(); ++s) {
        const int row = k_groups_header_row + 1 + int(s);
        group_rows << row;
        xlsx.write_text(row, 0, data.sections[s].label, false);
        for (int g = 0; g < 4; ++g)
            xlsx.write_number(row, 1 + g, data.sections[s].groups[g], XlsxWriter::NumberFormat::Whole, false);
    }
    xlsx.set_column_width(0, 16);
    for (int g = 0; g < 4; ++g)
        xlsx.set_column_width(1 + g, 14);

    int placed = 0;
    // Net charges by section: the comparison's total line of each section.
    QList<int> total_rows;
    for (qsizetype i = 0; i < comparison.lines.size(); ++i)
        if (comparison.lines[i].kind == ComparisonLine::Kind::SectionTotal)
            total_rows << comparison_sheet_row(int(i));
    if (!total_rows.isEmpty()) {
        lxw_chart* chart = new_chart(xlsx, LXW_CHART_COLUMN, charts[0]);
        const QString categories = range_formula(k_comparison_sheet, total_rows, section_column);
        add_series(chart, previous, categories, range_formula(k_comparison_sheet, total_rows, previous_charges_column), 0);
        add_series(chart, current, categories, range_formula(k_comparison_sheet, total_rows, charges_column), 1);
        place_chart(xlsx, chart, placed++);
    }
    // Direct charges by group, stacked, from the table above.
    if (!group_rows.isEmpty()) {
        lxw_chart* chart = new_chart(xlsx, LXW_CHART_COLUMN_STACKED, charts[1]);
        const QString categories = range_formula(k_dashboard_sheet, group_rows, 0);
        for (int g = 0; g < 4; ++g)
            add_series(chart, QStringLiteral("Groupe %1").arg(g + 1), categories,
                       range_formula(k_dashboard_sheet, group_rows, 1 + g), g);
        place_chart(xlsx, chart, placed++);
    }
    // Cost per work unit of section 4: its sub-sections' lines, with the referential's range.
    QList<int> cost_rows;
    for (const DashboardSubsection& s : data.subsections)
        if (s.numSI == 4 && s.line >= 0)
            cost_rows << comparison_sheet_row(s.line);
    if (!cost_rows.isEmpty()) {
        DashboardChart costs = charts[2];
        costs.title = QStringLiteral("Coût par unité d'oeuvre des sous-sections médico-techniques (section 4)");
        lxw_chart* chart = new_chart(xlsx, LXW_CHART_COLUMN, costs);
        const QString categories = range_formula(k_comparison_sheet, cost_rows, label_column);
        add_series(chart, previous, categories, range_formula(k_comparison_sheet, cost_rows, previous_cost_column), 0);
        add_series(chart, current, categories, range_formula(k_comparison_sheet, cost_rows, cost_column), 1);
        if (low_column >= 0 && high_column >= 0) {
            add_series(chart, QStringLiteral("Référentiel bas"), categories,
                       range_formula(k_comparison_sheet, cost_rows, low_column), 2);
            add_series(chart, QStringLiteral("Référentiel haut"), categories,
                       range_formula(k_comparison_sheet, cost_rows, high_column), 3);
        }
        place_chart(xlsx, chart, placed++);
    }
    // The ten largest changes, a bar each, decreases drawn in white.
    QList<int> change_rows;
    for (const DashboardSubsection& s : largest_changes(data))
        if (s.line >= 0)
            change_rows << comparison_sheet_row(s.line);
    if (!change_rows.isEmpty()) {
        lxw_chart* chart = new_chart(xlsx, LXW_CHART_BAR, charts.last());
        lxw_chart_series* series = add_series(chart, charts.last().series.first().name,
                                              range_formula(k_comparison_sheet, change_rows, label_column),
                                              range_formula(k_comparison_sheet, change_rows, change_column), 0);
        chart_series_set_invert_if_negative(series);
        place_chart(xlsx, chart, placed++);
    }
}

} // namespace tolka
