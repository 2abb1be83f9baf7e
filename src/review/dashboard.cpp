#include "review/dashboard.h"

#include "core/numbers.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace tolka {

namespace {

QString year_name(int annee)
{
    return QString::number(annee);
}

double change_of(const DashboardSubsection& s)
{
    return s.charges.value_or(0) - s.charges_previous.value_or(0);
}

DashboardChart sections_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Charges nettes par section");
    chart.category_axis = QStringLiteral("Section");
    chart.value_axis = QStringLiteral("Charges nettes (€)");
    chart.kind = ChartKind::Columns;
    ChartSeries current{year_name(data.annee), {}};
    ChartSeries previous{year_name(data.previous), {}};
    for (const DashboardSection& s : data.sections) {
        chart.categories << s.label;
        current.values << s.charges;
        previous.values << s.charges_previous;
    }
    // The earlier year first, as a reader goes from left to right.
    if (data.previous != 0)
        chart.series << previous;
    chart.series << current;
    return chart;
}

DashboardChart groups_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Charges directes par groupe et par section, %1").arg(data.annee);
    chart.category_axis = QStringLiteral("Section");
    chart.value_axis = QStringLiteral("Charges directes (€)");
    chart.kind = ChartKind::StackedColumns;
    for (int g = 0; g < 4; ++g)
        chart.series << ChartSeries{QStringLiteral("Groupe %1").arg(g + 1), {}};
    for (const DashboardSection& s : data.sections) {
        chart.categories << s.label;
        for (int g = 0; g < 4; ++g)
            chart.series[g].values << std::optional<double>(s.groups[g]);
    }
    return chart;
}

DashboardChart costs_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Coût par unité d'oeuvre des sous-sections médico-techniques (section 4)");
    chart.category_axis = QStringLiteral("Sous-section");
    chart.value_axis = QStringLiteral("Coût net de l'UO (€)");
    chart.kind = ChartKind::Columns;
    chart.decimals = 2;
    ChartSeries current{year_name(data.annee), {}};
    ChartSeries previous{year_name(data.previous), {}};
    bool any_range = false;
    for (const DashboardSubsection& s : data.subsections) {
        if (s.numSI != 4)
            continue;
        chart.categories << s.label;
        current.values << s.cost;
        previous.values << s.cost_previous;
        if (s.range_low && s.range_high) {
            chart.ranges << ChartRange{*s.range_low, *s.range_high};
            any_range = true;
        } else {
            chart.ranges << std::nullopt;
        }
    }
    if (data.previous != 0)
        chart.series << previous;
    chart.series << current;
    if (any_range)
        chart.range_name = QStringLiteral("Référentiel (bas – haut)");
    else
        chart.ranges.clear();
    return chart;
}

DashboardChart changes_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Les %1 plus fortes variations des charges nettes").arg(k_largest_changes);
    if (data.previous != 0)
        chart.title += QStringLiteral(", %1 par rapport à %2").arg(data.annee).arg(data.previous);
    else
        chart.empty_text = QStringLiteral("Pas d'année précédente à comparer");
    chart.category_axis = QStringLiteral("Sous-section");
    chart.value_axis = QStringLiteral("Écart des charges nettes (€)");
    chart.kind = ChartKind::Bars;
    ChartSeries change{QStringLiteral("Écart %1 - %2").arg(data.annee).arg(data.previous), {}};
    for (const DashboardSubsection& s : largest_changes(data)) {
        chart.categories << s.section + QStringLiteral(" – ") + s.label;
        change.values << change_of(s);
    }
    chart.series << change;
    return chart;
}

} // namespace

QList<DashboardSubsection> largest_changes(const DashboardData& data)
{
    if (data.previous == 0)
        return {};
    QList<DashboardSubsection> changed;
    for (const DashboardSubsection& s : data.subsections)
        if (change_of(s) != 0)
            changed << s;
    std::stable_sort(changed.begin(), changed.end(), [](const DashboardSubsection& a, const DashboardSubsection& b) {
        const double da = std::fabs(change_of(a));
        const double db = std::fabs(change_of(b));
        if (da != db)
            return da > db;
        if (a.numSI != b.numSI)
            return a.numSI < b.numSI;
        return a.label < b.label;
    });
    if (changed.size() > k_largest_changes)
        changed.resize(k_largest_changes);
    return changed;
}

QList<DashboardChart> dashboard_charts(const DashboardData& data)
{
    return {sections_chart(data), groups_chart(data), costs_chart(data), changes_chart(data)};
}

QString euros_text(double value, int decimals)
{
    return format_grouped(value, decimals, QStringLiteral(" "), -1, QLatin1Char(',')) + QStringLiteral(" €");
}

} // namespace tolka
