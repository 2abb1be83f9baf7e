#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tolka {

class Database;
struct Comparison;
struct WorkingState;
class UserInterface;

// The dashboard: a few charts of the year against the previous one, drawn the same way in its
// window and its PDF document, and as charts of the workbook.

// A section as the charts read it: its net charges in both years (the comparison's total line)
// and this year's direct charges by group 1 to 4.
struct DashboardSection {
    int numSI = 0;
    QString label;                 // its short label
    std::optional<double> charges; // none: no sub-section this year
    std::optional<double> charges_previous;
    std::array<double, 4> groups{}; // groupe1 to groupe4, whole numbers as the charges window reads them
};

// A sub-section: its net charges and cost per work unit in both years, none where it is not in
// that year (or has no work units), and the referential's range of its cost when one applies.
struct DashboardSubsection {
    int numSI = 0;
    QString section; // the section's short label
    QString label;
    std::optional<double> charges;
    std::optional<double> charges_previous;
    std::optional<double> cost;
    std::optional<double> cost_previous;
    std::optional<double> range_low;
    std::optional<double> range_high;
    int line = -1; // its index among the comparison's lines, -1 when it comes from elsewhere
};

struct DashboardData {
    int annee = 0;
    int previous = 0;                 // 0: no previous year
    QList<DashboardSection> sections; // in increasing numSI
    QList<DashboardSubsection> subsections;
};

enum class ChartKind {
    Columns,        // one column per series, side by side in each category
    StackedColumns, // the series piled up in each category
    Bars            // horizontal bars, one series, signed
};

struct ChartSeries {
    QString name;
    QList<std::optional<double>> values; // one per category; none: nothing drawn
};

// A range drawn over a category (the referential's low and high cost).
struct ChartRange {
    double low = 0;
    double high = 0;
};

struct DashboardChart {
    QString title;
    QString tab; // its short name, the window's tab
    QString category_axis;
    QString value_axis;
    ChartKind kind = ChartKind::Columns;
    int decimals = 0; // of the values' texts
    QStringList categories;
    QList<ChartSeries> series;
    QList<std::optional<ChartRange>> ranges; // empty, or one per category
    QString range_name;                      // the legend of the ranges
    QString empty_text;                      // shown instead of the plot when there is nothing to draw
};

// The charts, in their order: net charges by section, this year beside the previous; this
// year's direct charges by group for each section, stacked; the cost per work unit of the
// medico-technical sub-sections of section 4, this year beside the previous, with the
// referential's range, k_costs_per_chart sub-sections a chart (one chart when there are none);
// the ten largest changes of net charges between the years.
QList<DashboardChart> dashboard_charts(const DashboardData& data);

// How many sub-sections a chart of the costs per work unit shows at most.
inline constexpr int k_costs_per_chart = 25;

// How many sub-sections the chart of the largest changes shows.
inline constexpr int k_largest_changes = 10;

// The sub-sections of the chart of the largest changes: those whose net charges changed (a
// sub-section missing from one year counts as 0 there), by decreasing size of the change, a
// tie by section and label; at most k_largest_changes.
QList<DashboardSubsection> largest_changes(const DashboardData& data);

// "1 234 567 €", or with `decimals` decimals ("51,50 €"), French digits.
QString euros_text(double value, int decimals = 0);

// The name of the dashboard's PDF document: "FINESS.ANNEE" + this.
inline QString dashboard_pdf_ending()
{
    return QStringLiteral(".tableau-de-bord.pdf");
}

// The charts' data from the comparison of the year with the previous one (its section totals
// and sub-sections) and the direct charges by group of each section in `groups` (section number
// to groupe1..groupe4). `previous` is the comparison's other year, 0 when there is none.
DashboardData dashboard_data(const Comparison& comparison, int previous, const QList<DashboardSection>& sections);

// This year's direct charges by group of every section of the charges window, in increasing
// numSI, each group the sum of its sub-sections' whole amounts as that window reads them; the
// net charges are left empty. Nothing, `invalid` set, when a stored group is not a number or
// too large for the window. Throws DbError.
std::optional<QList<DashboardSection>> section_groups(Database& db, const QString& finess, qint16 annee, QString* invalid);

// The working year's charts, against the previous year with data (this year alone when there is
// none), read in one transaction. A failed read or an amount the charges window cannot compute
// with is reported once, and nothing is returned. Throws nothing.
std::optional<QList<DashboardChart>> read_dashboard_charts(WorkingState& state, UserInterface& ui);

// Writes FINESS.ANNEE.tableau-de-bord.pdf and opens it when `open`: its path once written,
// nothing after one reported failure. Needs a QGuiApplication.
std::optional<QString> write_dashboard(WorkingState& state, UserInterface& ui, bool open);

} // namespace tolka
