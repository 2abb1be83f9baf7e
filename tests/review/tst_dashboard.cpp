// The dashboard's charts: their data from two years, and the PDF document read back with
// poppler-utils (pages, titles, French amounts).
#include "dashboard_fixture.h"
#include "handover/handover.h"
#include "handover/handover_fixture.h"
#include "review/dashboard.h"
#include "review/dashboard_painter.h"
#include "support/cli_runner.h"
#include "tables/generation.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace tolka;

namespace {

// Two years of a small establishment: a sub-section that grew, one that shrank, a new one, a
// removed one, section-4 costs with and without a referential's range.
DashboardData two_years()
{
    // The figures agree with each other: the four groups of SI 1 add up to its 1 500 000, which is
    // also Médecine's 1 000 000 plus Pédiatrie's 500 000. Change a figure together with the ones
    // it adds up to.
    DashboardData d;
    d.annee = 2024;
    d.previous = 2023;
    d.sections = {
        {1, QStringLiteral("SI 1"), 1'500'000, 1'234'567, {900'000, 300'000, 200'000, 100'000}},
        {3, QStringLiteral("SI 3"), 400'000, 450'000, {250'000, 50'000, 80'000, 20'000}},
        {4, QStringLiteral("SI 4"), 260'000, 200'000, {100'000, 90'000, 40'000, 30'000}},
    };
    // After the labels come the net charges of this year and the previous one, the unit costs in
    // the same order, then the referential's low and high bounds. An empty net charge means the
    // sub-section is not there that year; an empty cost means there is none to draw.
    d.subsections = {
        {1, QStringLiteral("SI 1"), QStringLiteral("Médecine"), 1'000'000, 1'234'567, 250, 300, {}, {}},
        {1, QStringLiteral("SI 1"), QStringLiteral("Pédiatrie"), 500'000, std::nullopt, 125, std::nullopt, {}, {}},
        {3, QStringLiteral("SI 3"), QStringLiteral("Structure"), 400'000, 450'000, std::nullopt, std::nullopt, {}, {}},
        {4, QStringLiteral("SI 4"), QStringLiteral("Bloc"), 200'000, 150'000, 51.5, 40, 45.0, 60.0},
        {4, QStringLiteral("SI 4"), QStringLiteral("Imagerie"), 60'000, 50'000, std::nullopt, 2.5, {}, {}},
        {4, QStringLiteral("SI 4"), QStringLiteral("Laboratoire"), std::nullopt, 0, std::nullopt, std::nullopt, {}, {}},
    };
    return d;
}

// The "-" sends the text to standard output, and "-layout" keeps words that share a line on the
// page together. Pages stay separated by form feeds, on which pdf_read_back splits.
QString pdf_text(const QString& pdf)
{
    // Compatibility forms: no-break spaces as spaces.
    return QString::fromUtf8(
               test::run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}))
        .normalized(QString::NormalizationForm_KC);
}

// With "-p" unzip writes the entry's bytes alone to standard output, without the file names that
// would spoil the XML.
QByteArray zip_entry(const QString& zip, const QString& entry)
{
    return test::run_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
}

// A series of a workbook's chart part: its name and the formulas of its categories and values.
struct ChartPartSeries {
    QString name;
    QString categories;
    QString values;
};

struct ChartPart {
    QString type; // "col" or "bar" (c:barDir), with "stacked" after when it is
    QList<ChartPartSeries> series;
};

// Walks the XML once and keeps a stack of the enclosing elements, because the same c:f and c:v
// elements serve for names, categories and values; only an ancestor (tx, cat or val) tells them
// apart. Broken or empty XML ends the loop early and gives a part without type or series, which
// the caller's comparisons reject.
ChartPart read_chart_part(const QByteArray& xml)
{
    ChartPart part;
    QXmlStreamReader r(xml);
    QStringList open; // the enclosing elements' local names
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            // The local name, without its namespace prefix: "ser" for c:ser.
            const QString name = r.name().toString();
            if (name == QLatin1String("barDir"))
                part.type = r.attributes().value(QLatin1String("val")).toString();
            else if (name == QLatin1String("grouping")
                     && r.attributes().value(QLatin1String("val")) == QLatin1String("stacked"))
                part.type += QStringLiteral(" stacked");
            else if (name == QLatin1String("ser"))
                part.series << ChartPartSeries{};
            // readElementText() also consumes the end tag. These elements must therefore never be
            // pushed on the stack, as no end element would come to remove them and later texts
            // would be credited to the wrong ancestor.
            if (name == QLatin1String("f") || name == QLatin1String("v")) {
                const QString text = r.readElementText();
                // A text before the first series belongs to something else in the chart, such as a
                // title, and is dropped after being consumed.
                if (part.series.isEmpty())
                    continue;
                ChartPartSeries& s = part.series.last();
                // The name is taken from its stored text, but the categories and values from their
                // formulas, since the test is about which cells the chart refers to.
                if (open.contains(QLatin1String("tx")) && name == QLatin1String("v"))
                    s.name = text;
                else if (open.contains(QLatin1String("cat")) && name == QLatin1String("f"))
                    s.categories = text;
                else if (open.contains(QLatin1String("val")) && name == QLatin1String("f"))
                    s.values = text;
                continue;
            }
            open << name;
        } else if (r.isEndElement()) {
            // Pairs with the push of the start element, so the list holds just the ancestors of
            // the next one.
            if (!open.isEmpty())
                open.removeLast();
        }
    }
    return part;
}

// Every cell value of a sheet's XML by reference ("D7"): numbers and texts within their cells.
QHash<QString, QString> cell_values(const QByteArray& xml)
{
    // A text must be stored in its own cell to be found here: for a shared string the v element
    // would hold an index, not the text. A cell's formula is not read, only its value.
    QHash<QString, QString> out;
    QXmlStreamReader r(xml);
    // Keeps the reference of the last cell opened, to which the following v or t belongs.
    // Appending joins a text cut into several runs.
    QString ref;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c"))
            ref = r.attributes().value(QLatin1String("r")).toString();
        else if (r.isStartElement() && (r.name() == QLatin1String("v") || r.name() == QLatin1String("t")))
            out[ref] += r.readElementText();
    }
    return out;
}

// The values a chart's formula names: "=S!$D$5:$D$7" or "=(S!$D$5,S!$D$9)", read from the sheets.
QStringList formula_values(const QString& formula, const QHash<QString, QHash<QString, QString>>& sheets)
{
    // Expands each area into its cells, in the formula's order. "Comparaison!$K$8:$K$9" gives K8
    // and K9; "(Comparaison!$E$7,Comparaison!$E$10)" matches twice and gives E7, then E10. A cell
    // absent from the sheet gives an empty text instead of being skipped, so positions still line
    // up with the chart's categories.
    QStringList values;
    // Captures the sheet's name without its quotes, the column, the first row and, for a range,
    // the last row. The range's second column is matched but not kept, so an area is read as a
    // single column.
    static const QRegularExpression area(QStringLiteral("'?([^'!(,=]+)'?!\\$([A-Z]+)\\$(\\d+)(?::\\$[A-Z]+\\$(\\d+))?"));
    for (auto m = area.globalMatch(formula); m.hasNext();) {
        const QRegularExpressionMatch a = m.next();
        const int first = a.captured(3).toInt();
        // A single cell is a range of one row.
        const int last = a.captured(4).isEmpty() ? first : a.captured(4).toInt();
        for (int row = first; row <= last; ++row)
            values << sheets.value(a.captured(1)).value(a.captured(2) + QString::number(row));
    }
    return values;
}

// A missing value becomes an empty text, as formula_values gives for an empty cell.
// QString::number keeps six significant digits: 1350 gives "1350", but 1234567 would give
// "1.23457e+06", so figures compared through here must stay short.
QString number_text(const std::optional<double>& v)
{
    return v ? QString::number(*v) : QString();
}

} // namespace

// chart_values feeds the charts from figures in memory, stored_years from a database. A failure in
// the second alone points to the reading of the year, not to the building of the charts.
class TstDashboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chart_values_data();
    void chart_values();
    void stored_years_data();
    void stored_years();
    void command_writes_the_document();
    void workbook_charts_refer_to_the_comparison();
    void largest_changes_kept_and_ordered();
    void costs_in_charts_of_readable_size();
    void euros_texts_data();
    void euros_texts();
    void pdf_read_back();
};

// The charts by index: 0 net charges by section, 1 direct charges by group, 2 unit costs of
// section 4, 3 largest changes.
void TstDashboard::chart_values_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("series");
    QTest::addColumn<double>("value"); // NaN: no value drawn

    // The column's type is double and cannot be empty, so NaN stands for the missing value and the
    // test branches on it.
    const double none = qQNaN();
    QTest::newRow("section, this year") << 0 << "SI 1"
                                        << "2024" << 1'500'000.0;
    QTest::newRow("section, previous year") << 0 << "SI 1"
                                            << "2023" << 1'234'567.0;
    QTest::newRow("section 3 fell") << 0 << "SI 3"
                                    << "2023" << 450'000.0;
    QTest::newRow("group 1 of section 1") << 1 << "SI 1"
                                          << "Groupe 1" << 900'000.0;
    QTest::newRow("group 4 of section 4") << 1 << "SI 4"
                                          << "Groupe 4" << 30'000.0;
    QTest::newRow("cost of a section-4 sub-section") << 2 << "Bloc"
                                                     << "2024" << 51.5;
    QTest::newRow("its cost the previous year") << 2 << "Bloc"
                                                << "2023" << 40.0;
    // Imagerie has a cost of 2.5 the year before and none this year; the gap must stay a gap and
    // not be drawn as zero.
    QTest::newRow("no work units this year: no cost") << 2 << "Imagerie"
                                                      << "2024" << none;
    QTest::newRow("removed sub-section: cost of its last year") << 2 << "Laboratoire"
                                                                << "2023" << none;
    // 1 000 000 - 1 234 567 = -234 567: this year less the previous one, so a fall is negative.
    QTest::newRow("largest change, a fall") << 3 << "SI 1 – Médecine"
                                            << "Écart 2024 - 2023" << -234'567.0;
    // The missing previous year counts as zero here: 500 000 - 0.
    QTest::newRow("a new sub-section changes by all it has") << 3 << "SI 1 – Pédiatrie"
                                                             << "Écart 2024 - 2023" << 500'000.0;
}

void TstDashboard::chart_values()
{
    QFETCH(int, chart);
    QFETCH(QString, category);
    QFETCH(QString, series);
    QFETCH(double, value);

    const QList<DashboardChart> charts = dashboard_charts(two_years());
    // Three sub-sections in section 4 fit in one costs chart, hence four charts;
    // costs_in_charts_of_readable_size shows the count growing.
    QCOMPARE(charts.size(), 4);
    const DashboardChart& c = charts[chart];
    const qsizetype at = c.categories.indexOf(category);
    // On failure the message lists the categories that the chart does have.
    QVERIFY2(at >= 0, qPrintable(c.categories.join(QLatin1Char('|'))));
    // Found by name, so this test does not fix the order of the series.
    const auto s = std::find_if(c.series.begin(), c.series.end(), [&](const ChartSeries& x) { return x.name == series; });
    QVERIFY(s != c.series.end());
    // Values and categories are parallel lists; the equal sizes make the index of the category
    // valid for the values too.
    QCOMPARE(s->values.size(), c.categories.size());
    // A value missing where a number is expected turns into NaN in the other branch and fails the
    // comparison, without reading an empty optional.
    if (qIsNaN(value))
        QVERIFY(!s->values[at]);
    else
        QCOMPARE(s->values[at].value_or(qQNaN()), value);
}

void TstDashboard::stored_years_data()
{
    QTest::addColumn<int>("chart");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("series");
    QTest::addColumn<double>("value"); // NaN: no value drawn

    const double none = qQNaN();
    QTest::newRow("section 1, this year") << 0 << "SI 1"
                                          << "2024" << 1350.0;
    QTest::newRow("section 1, previous year") << 0 << "SI 1"
                                              << "2023" << 1200.0;
    QTest::newRow("section 4, previous year") << 0 << "SI 4"
                                              << "2023" << 300.0;
    // The groups chart keeps a section that has nothing, with zeros, while the net charges chart
    // leaves it out, as stored_years checks on each row.
    QTest::newRow("groups of a section without sub-sections") << 1 << "SI 3"
                                                              << "Groupe 1" << 0.0;
    QTest::newRow("group 1, the credit left out") << 1 << "SI 1"
                                                  << "Groupe 1" << 1100.0;
    QTest::newRow("group 4 as a whole number") << 1 << "SI 1"
                                               << "Groupe 4" << 100.0;
    QTest::newRow("group 3, half to the even neighbour") << 1 << "SI 4"
                                                         << "Groupe 3" << 100.0;
    QTest::newRow("cost of a new sub-section") << 2 << "Bloc"
                                               << "2024" << 12.0;
    QTest::newRow("no cost the year before it") << 2 << "Bloc"
                                                << "2023" << none;
    // A removed sub-section keeps its place among the costs, for the year in which it still had
    // one.
    QTest::newRow("cost of a removed sub-section") << 2 << "Radiologie"
                                                   << "2023" << 10.0;
    QTest::newRow("change of a new sub-section") << 3 << "SI 4 – Bloc"
                                                 << "Écart 2024 - 2023" << 600.0;
    // Gone this year, Radiologie falls from 300 to nothing: 0 - 300 = -300.
    QTest::newRow("change of a removed one") << 3 << "SI 4 – Radiologie"
                                             << "Écart 2024 - 2023" << -300.0;
    QTest::newRow("change, net charges") << 3 << "SI 1 – Médecine"
                                         << "Écart 2024 - 2023" << 50.0;
}

void TstDashboard::stored_years()
{
    QFETCH(int, chart);
    QFETCH(QString, category);
    QFETCH(QString, series);
    QFETCH(double, value);

    test::StoredYears f;
    // An empty result means that the year could not be read; the reasons are then among the texts
    // shown to the user, which the next line prints.
    const std::optional<QList<DashboardChart>> charts = read_dashboard_charts(f.w.state, f.w.ui);
    QVERIFY2(charts, qPrintable(f.w.ui.texts().join(QLatin1Char('|'))));
    const DashboardChart& c = charts->at(chart);
    const qsizetype at = c.categories.indexOf(category);
    QVERIFY2(at >= 0, qPrintable(c.categories.join(QLatin1Char('|'))));
    const auto s = std::find_if(c.series.begin(), c.series.end(), [&](const ChartSeries& x) { return x.name == series; });
    QVERIFY(s != c.series.end());
    // value() gives an empty optional for an index out of range, so a values list that is too
    // short fails the number branch without a crash.
    if (qIsNaN(value))
        QVERIFY(!s->values.value(at));
    else
        QCOMPARE(s->values.value(at).value_or(qQNaN()), value);
    // A section without sub-sections in either year has no net charges to show.
    QVERIFY(!charts->at(0).categories.contains(QStringLiteral("SI 3")));
    // The referential's range beside the cost of the sub-section it names.
    const DashboardChart& costs = charts->at(2);
    const qsizetype bloc = costs.categories.indexOf(QStringLiteral("Bloc"));
    // Ranges are parallel to the categories, with an empty entry where the referential names none.
    // This check has to precede the two lines that dereference the entry.
    QVERIFY(bloc >= 0 && costs.ranges.value(bloc));
    QCOMPARE(costs.ranges[bloc]->low, 8.0);
    QCOMPARE(costs.ranges[bloc]->high, 15.0);
}

// `tolka-cli dashboard` prints the document's path; an amount the charges window cannot read
// is reported, exit 2, and no document is written; a year alone gives its own charts.
void TstDashboard::command_writes_the_document()
{
    test::StoredYears f;
    // The same name must come out of the command, as the following comparison with its printed
    // path requires.
    const QString path = f.w.path(QStringLiteral("750000001.2024.tableau-de-bord.pdf"));
    test::CliRun r = test::run_cli(f.w.dir(), {QStringLiteral("dashboard")});
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out.trimmed(), QDir::toNativeSeparators(path));
    QVERIFY(pdf_text(path).contains(
        QStringLiteral("Les 10 plus fortes variations des charges nettes, 2024 par rapport à 2023")));

    // The first run's document must go, or its presence would make the last check of the failing
    // run meaningless.
    QFile::remove(path);
    f.w.db().exec(QStringLiteral("UPDATE charge SET groupe4 = 'abc' WHERE annee = 2024"));
    r = test::run_cli(f.w.dir(), {QStringLiteral("dashboard")});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(QStringLiteral("Montant invalide")), qPrintable(r.err));
    QVERIFY(!QFile::exists(path));

    // Without a year in the condition, this replaces the unreadable amounts and lets the next run
    // succeed.
    f.w.db().exec(QStringLiteral("UPDATE charge SET groupe4 = 0"));
    // Removing the 2023 row leaves 2024 without a previous year, though this statement touches no
    // other table.
    f.w.db().exec(QStringLiteral("DELETE FROM SSI WHERE annee = 2023"));
    r = test::run_cli(f.w.dir(), {QStringLiteral("dashboard")});
    QCOMPARE(r.status, 0);
    const QString text = pdf_text(path);
    QVERIFY2(text.contains(QStringLiteral("Pas d'année précédente à comparer")), qPrintable(text));
    // The absent year must not remain in a title, a legend or a series name.
    QVERIFY(!text.contains(QStringLiteral("2023")));
}

// The workbook's "Tableau de bord" sheet: four chart parts whose series refer to the cells of
// the "Comparaison" sheet (the groups to the sheet's own table), and those cells hold the
// figures that the PDF's charts draw.
void TstDashboard::workbook_charts_refer_to_the_comparison()
{
    QVERIFY(test::have_tool(QStringLiteral("unzip")));
    test::StoredYears f;
    // The run must be complete before the workbook is written, as the test takes a whole
    // generation for its starting point.
    QVERIFY(run_generation(f.w.state, f.w.ui).complete);
    // Clears the run's messages so that a failure below prints only those of the workbook.
    f.w.ui.clear();
    const std::optional<QString> path = write_workbook(f.w.state, f.w.ui, false);
    QVERIFY2(path, qPrintable(f.w.ui.texts().join(QLatin1Char('|'))));

    // Sheets by name, from the workbook's list in order (sheetN.xml is the N-th).
    QHash<QString, QHash<QString, QString>> sheets;
    QXmlStreamReader r(zip_entry(*path, QStringLiteral("xl/workbook.xml")));
    // Incremented before use, as the sheet files are numbered from 1 while the list is read in
    // order.
    int n = 0;
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("sheet"))
            sheets.insert(r.attributes().value(QLatin1String("name")).toString(),
                          cell_values(zip_entry(*path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(++n))));
    QVERIFY(sheets.contains(QStringLiteral("Comparaison")));
    QVERIFY(sheets.contains(QStringLiteral("Tableau de bord")));

    // The expected figures come from the same state as the workbook, so the test compares the two
    // outputs with each other and not with constants.
    const std::optional<QList<DashboardChart>> charts = read_dashboard_charts(f.w.state, f.w.ui);
    QVERIFY(charts);
    struct Expected {
        // Numbered from 1 as in the part's file name, whereas the next field is an index from 0.
        int part;
        int chart; // in the PDF's charts
        const char* type;
        const char* first_values; // the first series' formula
    };
    // In the comparison, rows 5 and 6 hold sub-sections of section 1 and row 7 its total, rows 8
    // and 9 those of section 4 and row 10 its total. The first chart therefore takes the two
    // totals, E7 and E10, and the third the contiguous costs K8:K9. The last lists its cells one
    // by one, since it goes by size of change and not by row.
    const Expected expected[] = {
        {1, 0, "col", "(Comparaison!$E$7,Comparaison!$E$10)"},
        {2, 1, "col stacked", "'Tableau de bord'!$B$5:$B$10"},
        {3, 2, "col", "Comparaison!$K$8:$K$9"},
        {4, 3, "bar", "(Comparaison!$F$8,Comparaison!$F$9,Comparaison!$F$6,Comparaison!$F$5)"},
    };
    for (const Expected& e : expected) {
        const ChartPart part = read_chart_part(zip_entry(*path, QStringLiteral("xl/charts/chart%1.xml").arg(e.part)));
        const DashboardChart& chart = charts->at(e.chart);
        QCOMPARE(part.type, QString::fromUtf8(e.type));
        QVERIFY(!part.series.isEmpty());
        // The exact formula is compared first, then the cells it leads to: a formula could name
        // other cells that happen to hold equal figures.
        QCOMPARE(part.series.first().values, QString::fromUtf8(e.first_values));
        // The series the PDF draws, in its order, then (costs) the referential's bounds.
        QVERIFY(part.series.size() >= chart.series.size());
        // Here the order counts as well: a series is matched by position and then by name.
        for (qsizetype s = 0; s < chart.series.size(); ++s) {
            QCOMPARE(part.series[s].name, chart.series[s].name);
            QStringList drawn;
            for (const std::optional<double>& v : chart.series[s].values)
                drawn << number_text(v);
            // Reads the workbook's cells through the formula; a value not drawn in the PDF must be
            // an empty cell.
            QCOMPARE(formula_values(part.series[s].values, sheets), drawn);
        }
        const QStringList categories = formula_values(part.series.first().categories, sheets);
        QCOMPARE(categories.size(), chart.categories.size());
        // The changes chart writes "SI 1 – Médecine" where the cell holds the label alone, so only
        // the end of the category is compared.
        for (qsizetype c = 0; c < categories.size(); ++c)
            QVERIFY2(chart.categories[c].endsWith(categories[c]), qPrintable(categories[c]));
    }
    const ChartPart costs = read_chart_part(zip_entry(*path, QStringLiteral("xl/charts/chart3.xml")));
    // Two years, then the low and the high bound of the referential.
    QCOMPARE(costs.series.size(), 4);
    // The first of the two sub-sections, Bloc, has the range 8 to 15. The second has none, and its
    // cells stay empty so that no bound of zero is drawn.
    QCOMPARE(formula_values(costs.series[2].values, sheets), (QStringList{QStringLiteral("8"), QString()}));
    QCOMPARE(formula_values(costs.series[3].values, sheets), (QStringList{QStringLiteral("15"), QString()}));
    // "-Z1" lists the entries' names, one a line; counting them catches a chart part beyond the
    // four read above.
    const QString parts = QString::fromUtf8(test::run_tool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), *path}));
    QCOMPARE(parts.count(QStringLiteral("xl/charts/chart")), 4);

    // No previous year: no comparison, no charts.
    f.w.db().exec(QStringLiteral("DELETE FROM SSI WHERE annee = 2023"));
    // Written over the same file, which is why the earlier path is read again.
    QVERIFY(write_workbook(f.w.state, f.w.ui, false));
    QVERIFY(!zip_entry(*path, QStringLiteral("xl/workbook.xml")).contains("Tableau de bord"));
}

// Only the sub-sections of section 4 in the costs chart, with the range where the referential
// gives one; the changes chart keeps ten of twelve changes, largest first (either sign), a tie
// by section then label, and leaves out a sub-section that did not change.
void TstDashboard::largest_changes_kept_and_ordered()
{
    const QList<DashboardChart> charts = dashboard_charts(two_years());
    QCOMPARE(charts[2].categories,
             (QStringList{QStringLiteral("Bloc"), QStringLiteral("Imagerie"), QStringLiteral("Laboratoire")}));
    // One entry for each category, empty ones included.
    QCOMPARE(charts[2].ranges.size(), 3);
    QVERIFY(charts[2].ranges[0] && charts[2].ranges[0]->low == 45 && charts[2].ranges[0]->high == 60);
    QVERIFY(!charts[2].ranges[1]);

    DashboardData d;
    d.annee = 2024;
    d.previous = 2023;
    // An odd number has the larger previous amount and falls, an even one rises. S11 goes from 2
    // 100 to 1 000, a change of -1 100; S12 from -200 to 1 000, a change of +1 200. Alternating
    // signs make an order by signed value fail the test.
    for (int i = 1; i <= 12; ++i)
        d.subsections << DashboardSubsection{1,
                                             QStringLiteral("SI 1"),
                                             QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')),
                                             1000.0,
                                             1000.0 + (i % 2 ? i : -i) * 100.0,
                                             {},
                                             {},
                                             {},
                                             {}};
    // The largest amounts of the list with a change of zero: the ranking must look at the
    // difference, not at the amounts.
    d.subsections << DashboardSubsection{1, QStringLiteral("SI 1"), QStringLiteral("Stable"), 5000.0, 5000.0, {}, {}, {},
                                         {}};
    // 2 200 - 1 000 = 1 200, the same change as S12. Its label comes first in the alphabet, so
    // only an order by section places it second.
    d.subsections << DashboardSubsection{2, QStringLiteral("SI 2"), QStringLiteral("A"), 2200.0, 1000.0, {}, {}, {}, {}};
    QStringList kept;
    for (const DashboardSubsection& s : largest_changes(d))
        kept << s.label;
    // S12 and S11 move by 1 200 and 1 100; A (section 2) ties S12, after it.
    QCOMPARE(kept, (QStringList{QStringLiteral("S12"), QStringLiteral("A"), QStringLiteral("S11"), QStringLiteral("S10"),
                                QStringLiteral("S09"), QStringLiteral("S08"), QStringLiteral("S07"), QStringLiteral("S06"),
                                QStringLiteral("S05"), QStringLiteral("S04")}));

    // Zero stands for no previous year. The net charges are still in the data, yet nothing may be
    // compared.
    d.previous = 0;
    QVERIFY(largest_changes(d).isEmpty());
    const QList<DashboardChart> alone = dashboard_charts(d);
    // The changes chart is not dropped but left without categories, with a text to show in its
    // place.
    QVERIFY(alone.last().categories.isEmpty());
    QVERIFY(!alone.last().empty_text.isEmpty());
    QCOMPARE(alone[0].series.size(), 1); // this year only
}

// Sixty section-4 sub-sections: three charts of their costs (25, 25, 10), each titled with
// its part, their ranges beside the right sub-sections; the other charts around them.
void TstDashboard::costs_in_charts_of_readable_size()
{
    DashboardData d;
    d.annee = 2024;
    d.previous = 2023;
    // Each cost equals the number in the label, and the previous one is a unit lower. A value that
    // slipped out of step with its category in the split is then visible.
    for (int i = 1; i <= 60; ++i)
        d.subsections << DashboardSubsection{
            4, QStringLiteral("SI 4"), QStringLiteral("MT %1").arg(i), 100.0, 90.0, double(i), double(i) - 1, {}, {}};
    // Index 30 is "MT 31". In the second chart, which starts at "MT 26", it stands at 30 - 25 = 5,
    // where its range is looked for below.
    d.subsections[30].range_low = 20;
    d.subsections[30].range_high = 40;
    const QList<DashboardChart> charts = dashboard_charts(d);
    // The three parts of the costs take the place of one chart: 3 + 3 = 6.
    QCOMPARE(charts.size(), 6);
    QCOMPARE(charts[2].categories.size(), 25);
    QCOMPARE(charts[3].categories.size(), 25);
    QCOMPARE(charts[4].categories.size(), 10);
    QVERIFY(charts[2].title.endsWith(QStringLiteral(", 1 à 25 sur 60")));
    QVERIFY(charts[4].title.endsWith(QStringLiteral(", 51 à 60 sur 60")));
    QCOMPARE(charts[3].categories.first(), QStringLiteral("MT 26"));
    // The last series is this year's: 26 for "MT 26", where the previous year's would give 25.
    QCOMPARE(charts[3].series.last().values.first(), std::optional<double>(26));
    QVERIFY(charts[2].ranges.isEmpty()); // no range in its part: no legend of ranges
    QVERIFY(charts[3].ranges.value(5) && charts[3].ranges[5]->high == 40);
    QVERIFY(!charts[3].range_name.isEmpty());
    // The changes chart moves from index 3 to 5 when the costs are split, so code that wants it
    // should take the last one.
    QCOMPARE(charts[5].kind, ChartKind::Bars);
}

void TstDashboard::euros_texts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    QTest::newRow("grouped by three") << 1'234'567.0 << 0 << "1 234 567 €";
    // A value halfway goes away from zero: rounding to the even neighbour would give -1 234.
    QTest::newRow("negative, half away from zero") << -1234.5 << 0 << "-1 235 €";
    QTest::newRow("zero") << 0.0 << 0 << "0 €";
    QTest::newRow("two decimals, French mark") << 51.5 << 2 << "51,50 €";
    // Rounds to zero at two decimals and must lose its sign too, with no "-0,00 €".
    QTest::newRow("below one") << -0.004 << 2 << "0,00 €";
}

void TstDashboard::euros_texts()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(euros_text(value, decimals), text);
}

// Four landscape A4 pages, each with its chart's title, the establishment's line, the legend's
// years and the amounts in French; a page drawn has its columns' grey levels.
void TstDashboard::pdf_read_back()
{
    // Checked before anything is written, so that a missing tool is named in the failure and does
    // not show up as an empty text later.
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm"})
        QVERIFY2(test::have_tool(QString::fromLatin1(tool)), tool);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("750000001.2024") + dashboard_pdf_ending());
    const QString title = QStringLiteral("750000001 : Clinique des Tests - Année : 2024");
    // An empty result means success; anything else fails the comparison.
    QCOMPARE(write_dashboard_pdf(dashboard_charts(two_years()), title, path), std::nullopt);

    const QString info = QString::fromUtf8(test::run_tool(QStringLiteral("pdfinfo"), {path}));
    // One page for each of the four charts.
    QCOMPARE(QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1), QStringLiteral("4"));
    // A4 on its side is about 841.89 x 595.28 points. The pattern accepts the width as 841 or 842
    // and the height as 594 or 595, to allow for rounding, and a portrait page would fail it.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 59[45]"))), qPrintable(info));

    const QString text = pdf_text(path);
    // A form feed closes each page, the last one included, so an empty piece can follow the
    // fourth: hence at least four, not exactly.
    const QStringList pages = text.split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 4);
    const QStringList titles = {
        QStringLiteral("Charges nettes par section"),
        QStringLiteral("Charges directes par groupe et par section, 2024"),
        QStringLiteral("Coût par unité d'oeuvre des sous-sections médico-techniques (section 4)"),
        QStringLiteral("Les 10 plus fortes variations des charges nettes, 2024 par rapport à 2023"),
    };
    // Page and chart share their index, which makes the order of the pages part of the check.
    for (int p = 0; p < 4; ++p) {
        QVERIFY2(pages[p].contains(titles[p]), qPrintable(pages[p]));
        QVERIFY2(pages[p].contains(title), qPrintable(pages[p]));
    }
    // Values written over the columns and bars, axis names, legends.
    for (const QString& expected : {QStringLiteral("1 234 567 €"), QStringLiteral("1 500 000 €"),
                                    QStringLiteral("Charges nettes (€)"), QStringLiteral("2023"), QStringLiteral("Section")})
        QVERIFY2(pages[0].contains(expected), qPrintable(expected + QStringLiteral("\n") + pages[0]));
    for (const QString& expected : {QStringLiteral("Groupe 1"), QStringLiteral("Groupe 4"), QStringLiteral("1 500 000 €")})
        QVERIFY2(pages[1].contains(expected), qPrintable(expected + QStringLiteral("\n") + pages[1]));
    for (const QString& expected : {QStringLiteral("51,50 €"), QStringLiteral("Référentiel"), QStringLiteral("Bloc")})
        QVERIFY2(pages[2].contains(expected), qPrintable(expected + QStringLiteral("\n") + pages[2]));
    // Changes carry their sign in both directions, with a "+" on a rise, unlike the plain amounts
    // of the other pages.
    for (const QString& expected : {QStringLiteral("-234 567 €"), QStringLiteral("+500 000 €"), QStringLiteral("Pédiatrie")})
        QVERIFY2(pages[3].contains(expected), qPrintable(expected + QStringLiteral("\n") + pages[3]));

    // The first page drawn: its two series in two distinct grey levels.
    const QString png = dir.filePath(QStringLiteral("page"));
    // At 40 dots per inch the page is about 468 x 331 pixels, small enough to count one by one yet
    // with columns still wide enough to stand out. The two page options limit the drawing to the
    // first page.
    test::run_tool(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("40"),
                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), path, png});
    // pdftoppm adds the page number to the name it is given. It pads the number to the digits of
    // the page count, so a document of ten pages or more would give "-01.png".
    const QImage page(png + QStringLiteral("-1.png"));
    QVERIFY(!page.isNull());
    // Sixteen classes of sixteen levels each, which puts small differences within one flat area
    // together.
    QMap<int, int> greys;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            ++greys[qGray(page.pixel(x, y)) / 16];
    // Class 0 is near black, as in text and lines, and class 15 near white, as in the paper. The
    // area asked for is a two-hundredth of the page, about 770 pixels here, well above what the
    // softened edges of letters should leave in one class. Two series drawn in the same class
    // would count once and fail the test.
    int large = 0; // grey levels covering a column's area at least, white and black aside
    for (auto it = greys.cbegin(); it != greys.cend(); ++it)
        if (it.key() > 0 && it.key() < 15 && it.value() > page.width() * page.height() / 200)
            ++large;
    QVERIFY2(large >= 2, qPrintable(QString::number(large)));
}

// The macro also creates the application object, which Qt needs before it can use fonts to write
// the PDF's texts.
QTEST_MAIN(TstDashboard)
#include "tst_dashboard.moc"
