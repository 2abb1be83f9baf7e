/*
 * Builds the dashboard's charts from the database and has them written as a PDF document.
 * read_dashboard_charts compares the working year with the previous one and sums the groups of
 * each section; dashboard_data merges both into one structure, from which dashboard_charts fills
 * plain chart descriptions that hold no drawing code. A previous year of 0 means there is none:
 * the builders then leave out the earlier series. Figures that do not exist stay empty optionals
 * up to the painter, so a gap is never confused with a zero.
 */
#include "review/dashboard.h"

#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/staged_file.h"
#include "core/stored_amounts.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges.h"
#include "entry/entry_routines.h"
#include "review/comparison.h"
#include "review/dashboard_painter.h"
#include "review/referential.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace tolka {

namespace {

QString year_name(int annee)
{
    return QString::number(annee);
}

// A year without the sub-section counts as 0: charges of 500 with nothing the year before give
// +500, and the reverse gives -500.
double change_of(const DashboardSubsection& s)
{
    return s.charges.value_or(0) - s.charges_previous.value_or(0);
}

DashboardChart sections_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Charges nettes par section");
    chart.tab = QStringLiteral("Charges par section");
    chart.category_axis = QStringLiteral("Section");
    chart.value_axis = QStringLiteral("Charges nettes (€)");
    chart.kind = ChartKind::Columns;
    ChartSeries current{year_name(data.annee), {}};
    ChartSeries previous{year_name(data.previous), {}};
    // Categories and both value lists grow together, one entry per kept section, because the
    // painter matches them by index alone.
    for (const DashboardSection& s : data.sections) {
        if (!s.charges && !s.charges_previous)
            continue; // no sub-section in either year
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

// Keeps every section, even one without charges, whereas sections_chart drops those with no figure
// in either year. The four series are created first so that the loop can append to them by group
// index.
DashboardChart groups_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Charges directes par groupe et par section, %1").arg(data.annee);
    chart.tab = QStringLiteral("Groupes par section");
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

// The costs of section 4, k_costs_per_chart sub-sections a chart, so that each stays readable.
QList<DashboardChart> costs_charts(const DashboardData& data)
{
    QList<DashboardSubsection> costs;
    for (const DashboardSubsection& s : data.subsections)
        if (s.numSI == 4)
            costs << s;
    QList<DashboardChart> charts;
    // The count covers all charts and decides whether each one carries its position in the title.
    const qsizetype count = costs.size();
    // The lower bound of 1 makes the loop run once when there is no cost, which yields one chart
    // without categories. With 60 sub-sections, first takes 0, 25 and 50, so three charts come
    // out.
    for (qsizetype first = 0; first < std::max<qsizetype>(count, 1); first += k_costs_per_chart) {
        DashboardChart chart;
        chart.title = QStringLiteral("Coût par unité d'oeuvre des sous-sections médico-techniques (section 4)");
        chart.tab = QStringLiteral("Coût de l'UO");
        const qsizetype last = std::min<qsizetype>(first + k_costs_per_chart, count);
        // A single chart keeps its plain title. The last of the three charts for 60 sub-sections
        // gets ", 51 à 60 sur 60".
        if (count > k_costs_per_chart) {
            chart.title += QStringLiteral(", %1 à %2 sur %3").arg(first + 1).arg(last).arg(count);
            chart.tab += QStringLiteral(" (%1 à %2)").arg(first + 1).arg(last);
        }
        chart.category_axis = QStringLiteral("Sous-section");
        chart.value_axis = QStringLiteral("Coût net de l'UO (€)");
        chart.kind = ChartKind::Columns;
        chart.decimals = 2;
        ChartSeries current{year_name(data.annee), {}};
        ChartSeries previous{year_name(data.previous), {}};
        bool any_range = false;
        for (qsizetype i = first; i < last; ++i) {
            const DashboardSubsection& s = costs[i];
            chart.categories << s.label;
            current.values << s.cost;
            previous.values << s.cost_previous;
            // A range needs both bounds. The other branch still appends an empty entry, so that
            // ranges keeps one entry per category.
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
        // Decided for each chart by itself: without any range the list is emptied and the name
        // stays empty, so paint_legend adds no entry for it.
        if (any_range)
            chart.range_name = QStringLiteral("Référentiel (bas – haut)");
        else
            chart.ranges.clear();
        charts << chart;
    }
    return charts;
}

DashboardChart changes_chart(const DashboardData& data)
{
    DashboardChart chart;
    chart.title = QStringLiteral("Les %1 plus fortes variations des charges nettes").arg(k_largest_changes);
    chart.tab = QStringLiteral("Variations");
    // Without a previous year largest_changes returns nothing, the categories stay empty, and the
    // painter shows empty_text instead of a plot. When both years exist but nothing changed,
    // empty_text is empty and the painter uses its own wording.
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
    // Without this exit every sub-section would pass as a change, its whole charges being compared
    // with 0.
    if (data.previous == 0)
        return {};
    QList<DashboardSubsection> changed;
    for (const DashboardSubsection& s : data.subsections)
        if (change_of(s) != 0)
            changed << s;
    // Sorted on the size of the change without its sign, so -900 comes before +500. The sizes are
    // compared exactly, since a tolerance could make the order inconsistent, which the sort does
    // not allow.
    std::stable_sort(changed.begin(), changed.end(), [](const DashboardSubsection& a, const DashboardSubsection& b) {
        const double da = std::fabs(change_of(a));
        const double db = std::fabs(change_of(b));
        if (da != db)
            return da > db;
        if (a.numSI != b.numSI)
            return a.numSI < b.numSI;
        return a.label < b.label;
    });
    // The test is needed because resize would pad a shorter list with empty sub-sections.
    if (changed.size() > k_largest_changes)
        changed.resize(k_largest_changes);
    return changed;
}

// The number of charts varies with the costs: 60 sub-sections in section 4 give 1 + 1 + 3 + 1 = 6
// charts, and the minimum is 4.
QList<DashboardChart> dashboard_charts(const DashboardData& data)
{
    return QList<DashboardChart>{sections_chart(data), groups_chart(data)} + costs_charts(data)
           + QList<DashboardChart>{changes_chart(data)};
}

// Section totals complete the entries already in `sections`, and a total whose numSI is not among
// them is dropped. Sub-section lines are appended in the comparison's order, and lines of other
// kinds are passed over.
DashboardData dashboard_data(const Comparison& comparison, int previous, const QList<DashboardSection>& sections)
{
    DashboardData data;
    data.annee = comparison.annee;
    data.previous = previous;
    data.sections = sections;
    const auto charges_of = [](const std::optional<YearFigures>& f) {
        return f ? std::optional<double>(f->charges) : std::nullopt;
    };
    for (qsizetype i = 0; i < comparison.lines.size(); ++i) {
        const ComparisonLine& line = comparison.lines[i];
        if (line.kind == ComparisonLine::Kind::SectionTotal) {
            for (DashboardSection& s : data.sections)
                if (s.numSI == line.numSI) {
                    s.charges = charges_of(line.current);
                    // With previous at 0 the comparison was made against a year without data, so
                    // its other side is not copied here or for the sub-sections below.
                    s.charges_previous = previous != 0 ? charges_of(line.previous) : std::nullopt;
                }
            continue;
        }
        if (line.kind != ComparisonLine::Kind::Subsection)
            continue;
        DashboardSubsection s;
        // The index counts all lines of the comparison, totals included, so it differs from the
        // position in data.subsections as soon as another kind of line comes first.
        s.line = int(i);
        s.numSI = line.numSI;
        s.section = line.section;
        s.label = line.subsection;
        s.charges = charges_of(line.current);
        s.cost = line.current ? line.current->cost : std::nullopt;
        if (previous != 0) {
            s.charges_previous = charges_of(line.previous);
            s.cost_previous = line.previous ? line.previous->cost : std::nullopt;
        }
        if (line.referential) {
            s.range_low = line.referential->bas;
            s.range_high = line.referential->haut;
        }
        data.subsections << s;
    }
    return data;
}

std::optional<QList<DashboardSection>> section_groups(Database& db, const QString& finess, qint16 annee, QString* invalid)
{
    QList<DashboardSection> sections;
    for (const SectionTab& tab : load_sections(db))
        sections << DashboardSection{tab.numSI, tab.libelle, std::nullopt, std::nullopt, {}};
    // In the same order as columns 2 to 5 of the query. They serve both the reader and the message
    // about a refused amount.
    const QString names[4] = {QStringLiteral("Groupe 1"), QStringLiteral("groupe 2"), QStringLiteral("Groupe 3"),
                              QStringLiteral("Groupe 4")};
    Query q(db, QStringLiteral("SELECT c.numSI, s.libelle, c.groupe1, c.groupe2, c.groupe3, c.groupe4 FROM charge c "
                               "JOIN SSI s ON s.numSSI = c.numSSI AND s.finess = c.finess AND s.annee = c.annee "
                               "WHERE c.finess = ? AND c.annee = ? AND s.libelle IS NOT NULL"));
    q.bind(finess).bind(annee).exec();
    while (q.next()) {
        const int numSI = q.value(0).toInt();
        const auto section = std::find_if(sections.begin(), sections.end(),
                                          [numSI](const DashboardSection& s) { return s.numSI == numSI; });
        if (section == sections.end())
            continue; // a section without a tab in the charges window
        for (int g = 0; g < 4; ++g) {
            // A new reader for each amount, so that ok() speaks of that amount alone.
            WholeReader reader;
            const qint32 amount = reader.read(field_text_of(q.value(2 + g)), names[g]);
            if (!reader.ok()) {
                // `invalid` may be null. The first refused amount ends the reading, and the sums
                // made so far are discarded rather than returned incomplete.
                if (invalid)
                    *invalid = invalid_amount_text({q.value(1).toString(), names[g]});
                return std::nullopt;
            }
            // The sum is a double, so whole 32-bit amounts do not overflow it: 2 000 000 000 twice
            // gives 4 000 000 000.
            section->groups[g] += amount;
        }
    }
    return sections;
}

std::optional<QList<DashboardChart>> read_dashboard_charts(WorkingState& state, UserInterface& ui)
{
    // Stays empty both when the database fails and when an amount is refused; `read` tells the two
    // cases apart after the action.
    std::optional<QList<DashboardChart>> charts;
    QString invalid;
    const bool read = run_db_action(ui, [&] {
        Transaction tx(state.base);
        const QString& finess = state.finess_courant;
        const qint16 annee = state.annee_courante;
        const std::optional<int> previous = previous_year(state.base, finess, annee);
        // Without a previous year, the year against one without data: every line of this year alone.
        const std::optional<Comparison> comparison = compare_years(state.base, finess, annee, previous.value_or(annee - 1),
                                                                   load_referential(state.base), &invalid);
        // Skipped when the comparison already failed, so `invalid` keeps the first message.
        const std::optional<QList<DashboardSection>> sections = comparison
                                                                    ? section_groups(state.base, finess, annee, &invalid)
                                                                    : std::nullopt;
        tx.commit();
        // The missing previous year is passed as 0 here, though the comparison was given annee -
        // 1. For 2024 alone, the comparison runs against 2023, but the charts show no 2023 series.
        if (comparison && sections)
            charts = dashboard_charts(dashboard_data(*comparison, previous.value_or(0), *sections));
    });
    // Only a refused amount is reported here. When `read` is false, run_db_action has dealt with
    // the failure, and a second message would repeat it.
    if (read && !charts)
        ui.critical(invalid);
    return charts;
}

std::optional<QString> write_dashboard(WorkingState& state, UserInterface& ui, bool open)
{
    // Checked before the database is read, so a refusal costs no work.
    if (!state.files_allowed(ui))
        return std::nullopt;
    BusyGuard busy(ui);
    const std::optional<QList<DashboardChart>> charts = read_dashboard_charts(state, ui);
    if (!charts)
        return std::nullopt;
    const QString path = state.output_path(dashboard_pdf_ending());
    const QString title = state.title_line();
    // The PDF is written to the temporary path handed to the lambda, not to `path`. The lambda
    // returns an error text, or nothing on success.
    if (!write_generated_file_with(ui, path, [&](const QString& temp) { return write_dashboard_pdf(*charts, title, temp); }))
        return std::nullopt;
    // The path is returned whatever comes of the opening, since the document is already written by
    // then.
    if (open)
        open_generated_file(ui, path);
    return path;
}

QString euros_text(double value, int decimals)
{
    return format_grouped(value, decimals, QStringLiteral(" "), -1, QLatin1Char(',')) + QStringLiteral(" €");
}

} // namespace tolka
