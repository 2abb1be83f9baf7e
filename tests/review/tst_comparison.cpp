/*
 * Checks the comparison of a year with an earlier one in its several forms: shown table, CSV file
 * and page, command, workbook sheet and PDF section. TwoYears stores amounts whose results can be
 * worked out by hand, and expected_lines() gives those results as CSV text shared by the tests of
 * the table, the files and the command. A test that alters amounts picks values that round back to
 * the same lines or that make the comparison refuse. Messages pile up in f.w.ui, so they are
 * cleared where a later check reads them.
 */
#include "core/csv_writer.h"
#include "handover/handover.h"
#include "handover/handover_fixture.h"
#include "review/comparison.h"
#include "staff/staff_fixture.h"
#include "support/cli_runner.h"
#include "tables/generation.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace tolka;
using namespace tolka::test;

class TstComparison : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lines_of_two_years_data();
    void lines_of_two_years();
    void referential_beside_the_year();
    void refusals_data();
    void refusals();
    void amount_the_window_cannot_compute();
    void command_writes_the_files();
    void workbook_sheet_and_pdf_section();
};

namespace {

// Each of the sixteen columns is closed by a semicolon, the last one too, so the referential test
// can append its four columns directly.
const QString k_header = QStringLiteral(
    "Section;Sous-section;État;Charges nettes N;Charges nettes N-1;Écart;Écart %;UO N;UO N-1;Coût UO N;Coût UO N-1;"
    "Écart coût %;ETP médicaux N;ETP médicaux N-1;ETP non médicaux N;ETP non médicaux N-1;");

// Two years of one establishment with known changes: "Médecine" (typed "médecine " in 2024)
// in both, its charges up by 50 (a positive exceptional credit counts as a deduction, as in
// the charges window) and its cost per work unit down from 12 to 10; "Pédiatrie" without
// charges in 2023; "Bloc" new in 2024 without work units; "Radiologie" removed; staff in 2024.
struct TwoYears : StaffFixture {
    TwoYears()
    {
        // Whatever rows the base fixture left are removed, so the totals come from the amounts
        // below alone.
        for (const char* table : {"SSI", "charge", "effmed", "effnonmed"})
            w.db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        int s = add_subsection(1, 1, QStringLiteral("Médecine"), 2023);
        set_charge(s, QStringLiteral("groupe1"), 1000);
        set_charge(s, QStringLiteral("groupe2"), 200);
        set_charge(s, QStringLiteral("nbuo"), 100);
        s = add_subsection(1, 1, QStringLiteral("Pédiatrie"), 2023);
        s = add_subsection(4, 2, QStringLiteral("Radiologie"), 2023);
        set_charge(s, QStringLiteral("groupe3"), 300);
        set_charge(s, QStringLiteral("nbuo"), 30);

        // The label differs in case and by a trailing blank, yet must pair with Médecine of 2023;
        // the lines show it as typed in 2024.
        s = add_subsection(1, 1, QStringLiteral("médecine "));
        // 1100 + 200 - 50 = 1250 against 1200 is +50, or 4,2 %. Per work unit, 1250 / 125 = 10
        // against 1200 / 100 = 12 is -16,7 %.
        set_charge(s, QStringLiteral("groupe1"), 1100);
        set_charge(s, QStringLiteral("groupe2"), 200);
        set_charge(s, QStringLiteral("credexc"), 50);
        set_charge(s, QStringLiteral("nbuo"), 125);
        // The medical total expected is 3,5, not the plain sum of 8,5. Non-medical staff adds up
        // over both categories, 1 + 2 + 1,5 = 4,5, without the 4 that ends the first list.
        add_effmed(s, {2, 1, 0, 5, 0.5});
        add_effnonmed(s, 2, {1, 2, 0, 0, 0, 4});
        add_effnonmed(s, 3, {0, 1.5, 0, 0, 0, 0});
        s = add_subsection(1, 1, QStringLiteral("Pédiatrie"));
        // Rounded to 100 before the cost is derived: 100 / 3 = 33,33, where 100,4 / 3 would give
        // 33,47.
        set_charge(s, QStringLiteral("groupe4"), 100.4);
        set_charge(s, QStringLiteral("nbuo"), 3);
        s = add_subsection(4, 1, QStringLiteral("Bloc"));
        set_charge(s, QStringLiteral("groupe2"), 500);
    }
};

QStringList expected_lines(QChar mark)
{
    // A sub-section absent from a year has empty cells for it, while one that exists without
    // charges shows 0: compare the 2023 side of Bloc and Pédiatrie. A percentage is empty when the
    // earlier amount is 0 or absent. Totals add the rounded charges, 1250 + 100 = 1350 for SI 1,
    // and leave work units and costs empty.
    QStringList lines = {
        k_header,
        "SI 1;médecine ;;1250;1200;50;4,2;125;100;10;12;-16,7;3,5;0;4,5;0;",
        "SI 1;Pédiatrie;;100;0;100;;3;0;33,33;;;0;0;0;0;",
        "SI 1;Total;;1350;1200;150;12,5;;;;;;3,5;0;4,5;0;",
        "SI 4;Bloc;nouvelle;500;;500;;0;;;;;0;;0;;",
        "SI 4;Radiologie;supprimée;;300;-300;;;30;;10;;;0;;0;",
        "SI 4;Total;;500;300;200;66,7;;;;;;0;0;0;0;",
        "Établissement;Total;;1850;1500;350;23,3;;;;;;3,5;0;4,5;0;",
    };
    // Commas occur in these lines only as decimal marks, so replacing every one is enough.
    for (QString& line : lines)
        line.replace(QLatin1Char(','), mark);
    return lines;
}

} // namespace

void TstComparison::lines_of_two_years_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QLocale>("generated_under"); // the locale each year's tables were generated under first
    // 2023 is generated under the opposite locale, so a comparison that parsed its cells would
    // meet the wrong decimal mark.
    QTest::newRow("French, tables of 2023 generated in English") << french() << english();
    QTest::newRow("English, tables of 2023 generated in French") << english() << french();
}

void TstComparison::lines_of_two_years()
{
    QFETCH(QLocale, locale);
    QFETCH(QLocale, generated_under);
    TwoYears f;
    {
        // The comparison reads the stored amounts, never the cells of either year.
        LocaleGuard other(generated_under);
        // Generation works on the state's current year, hence the switch; 2024 must be back before
        // the second generation and the comparison.
        f.w.state.annee_courante = 2023;
        run_generation(f.w.state, f.w.ui);
        f.w.state.annee_courante = 2024;
    }
    {
        LocaleGuard year(locale);
        run_generation(f.w.state, f.w.ui);
    }
    // Drops what the generations reported, as the test ends by requiring that the comparison said
    // nothing.
    f.w.ui.clear();
    LocaleGuard guard(locale);
    const std::optional<ComparisonFiles> files = write_comparison(f.w.state, f.w.ui, std::nullopt, false);
    QVERIFY2(files, qPrintable(f.w.ui.texts().join(QLatin1Char('\n'))));
    QCOMPARE(files->csv, f.w.path(QStringLiteral("750000001.2024.comparaison.csv")));
    QStringList expected = expected_lines(locale.decimalPoint().front());
    QCOMPARE(file_lines(files->csv), expected);

    const QStringList page = file_lines(files->html);
    QVERIFY(page.contains(QStringLiteral("<h2>Comparaison de 2024 avec 2023</h2><p>")));
    // The page pads costs and staff to two decimals where the CSV does not: 10,00 against 10.
    QString row = QStringLiteral(
        "<tr><td align=\"left\">SI 1</td><td align=\"left\">médecine </td><td align=\"left\"></td>"
        "<td align=\"right\">1&nbsp;250</td><td align=\"right\">1&nbsp;200</td><td align=\"right\">50</td>"
        "<td align=\"right\">4,2&nbsp;%</td><td align=\"right\">125</td><td align=\"right\">100</td>"
        "<td align=\"right\">10,00</td><td align=\"right\">12,00</td><td align=\"right\">-16,7&nbsp;%</td>"
        "<td align=\"right\">3,50</td><td align=\"right\">0,00</td><td align=\"right\">4,50</td>"
        "<td align=\"right\">0,00</td></tr>");
    // Only the decimal mark follows the locale; the thousands keep their non-breaking space in
    // English too.
    row.replace(QLatin1Char(','), locale.decimalPoint());
    QVERIFY2(page.contains(row), qPrintable(page.join(QLatin1Char('\n'))));
    QVERIFY(f.w.ui.texts().isEmpty());
}

void TstComparison::referential_beside_the_year()
{
    TwoYears f;
    // MEDECINE lacks the accent, the case and the trailing blank of the stored label and must
    // still match it. The second row names no activity, so it applies by nature.
    store_referential(
        f.w.db(), {{QStringLiteral("MEDECINE"), QString(), 8, 9, 11}, {QString(), QStringLiteral("Journées"), 20, 30, 40}});
    LocaleGuard guard(french());
    const std::optional<ShownTable> table = comparison_shown_table(f.w.state, f.w.ui, 2023);
    QVERIFY(table);
    const QStringList lines = csv_lines(*table);
    QCOMPARE(lines.first(), k_header
                                + QStringLiteral("Référentiel coût UO bas;Référentiel coût UO médian;"
                                                 "Référentiel coût UO haut;Écart au médian %;"));
    // Médecine by its label, the others by their nature ("Journées", the nature of a new row);
    // no cost, no gap to the median; nothing on the total lines.
    QCOMPARE(lines.at(1), expected_lines(QLatin1Char(',')).at(1) + QStringLiteral("8;9;11;11,1;"));
    // Médecine's gap to the median, (10 - 9) / 9, and Pédiatrie's, (33,33 - 30) / 30, both round
    // to 11,1 %.
    QCOMPARE(lines.at(2), expected_lines(QLatin1Char(',')).at(2) + QStringLiteral("20;30;40;11,1;"));
    QCOMPARE(lines.at(3), expected_lines(QLatin1Char(',')).at(3) + QStringLiteral(";;;;"));
    QCOMPARE(lines.at(4), expected_lines(QLatin1Char(',')).at(4) + QStringLiteral("20;30;40;;"));
}

void TstComparison::refusals_data()
{
    QTest::addColumn<int>("other");     // 0: the previous year by default
    QTest::addColumn<bool>("previous"); // whether 2023 has sub-sections
    QTest::addColumn<QString>("message");
    QTest::newRow("no earlier year") << 0 << false
                                     << "Aucune année antérieure à 2024 pour l'établissement 750000001 : rien à comparer.";
    QTest::newRow("a year without data") << 2021 << true << "Aucune donnée pour l'année 2021 de l'établissement 750000001.";
}

void TstComparison::refusals()
{
    QFETCH(int, other);
    QFETCH(bool, previous);
    QFETCH(QString, message);
    TwoYears f;
    // Without its sub-sections, 2023 no longer counts as a year to compare with.
    if (!previous)
        f.w.db().exec(QStringLiteral("DELETE FROM SSI WHERE annee = 2023"));
    // The int column cannot say "absent", so 0 becomes nullopt, which asks for the default year.
    QVERIFY(!write_comparison(f.w.state, f.w.ui, other ? std::optional<int>(other) : std::nullopt, false));
    QCOMPARE(f.w.ui.texts(), QStringList{message});
    QVERIFY(!QFile::exists(f.w.path(QStringLiteral("750000001.2024.comparaison.csv"))));
}

void TstComparison::amount_the_window_cannot_compute()
{
    TwoYears f;
    // A number stored as a text, with either decimal mark, is that number.
    f.w.db().exec(QStringLiteral("UPDATE charge SET groupe2 = '199,6' WHERE annee = 2023 AND groupe1 = 1000"));
    f.w.db().exec(QStringLiteral("UPDATE charge SET groupe3 = '300.4' WHERE annee = 2023 AND groupe3 = 300"));
    {
        // 199,6 and 300.4 round to the former 200 and 300, so the usual lines are expected. The
        // comma is accepted although the locale is English.
        LocaleGuard guard(english());
        const std::optional<ShownTable> table = comparison_shown_table(f.w.state, f.w.ui, std::nullopt);
        QVERIFY(table);
        QCOMPARE(csv_lines(*table).mid(1), expected_lines(QLatin1Char('.')).mid(1));
    }
    f.w.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 'abc' WHERE annee = 2023 AND groupe1 = 1000"));
    QVERIFY(!comparison_shown_table(f.w.state, f.w.ui, std::nullopt));
    QCOMPARE(f.w.ui.texts(), QStringList{QStringLiteral("Montant invalide : Médecine (2023), groupe 2.")});
    f.w.ui.clear();
    // Each amount fits a 32-bit integer, but 2147483000 + 1000 passes the maximum of 2147483647.
    // The message therefore names the sub-total and not a group.
    f.w.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 2147483000, groupe1 = 1000 WHERE groupe2 = 'abc'"));
    QVERIFY(!comparison_shown_table(f.w.state, f.w.ui, std::nullopt));
    QCOMPARE(f.w.ui.texts(),
             QStringList{QStringLiteral("Montant invalide : Médecine (2023), Sous-Total : Charges directes.")});
}

void TstComparison::command_writes_the_files()
{
    TwoYears f;
    // The command opens the database itself, so the test's connection is closed first.
    f.w.db().handle().close();
    const CliRun run = run_cli(f.w.dir(), {QStringLiteral("compare"), QStringLiteral("2023")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out_lines(),
             QStringList({QDir::toNativeSeparators(f.w.path(QStringLiteral("750000001.2024.comparaison.csv"))),
                          QDir::toNativeSeparators(f.w.path(QStringLiteral("750000001.2024.comparaison.htm")))}));
    QCOMPARE(file_lines(run.out_lines().first()), expected_lines(QLatin1Char('.')));
    // Status 2 is for a year that cannot be compared, having no data (2022) or being the current
    // year itself (2024); status 1 is for an argument that is no number.
    QCOMPARE(run_cli(f.w.dir(), {QStringLiteral("compare"), QStringLiteral("2022")}).status, 2);
    QCOMPARE(run_cli(f.w.dir(), {QStringLiteral("compare"), QStringLiteral("2024")}).status, 2);
    QCOMPARE(run_cli(f.w.dir(), {QStringLiteral("compare"), QStringLiteral("deux")}).status, 1);
}

namespace {

// The style number and value of each cell of a sheet's XML, by reference ("D5").
QHash<QString, QPair<int, QString>> xml_numbers(const QString& sheet)
{
    // The pattern allows a reference and a style but no type attribute, so inline texts are left
    // out, as are cells without a value. A cell without a style gets 0, the result of toInt() on
    // an empty capture.
    QHash<QString, QPair<int, QString>> cells;
    static const QRegularExpression number(QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"(?: s=\"([0-9]+)\")?><v>([^<]*)</v></c>"));
    for (const QRegularExpressionMatch& m : number.globalMatch(sheet))
        cells.insert(m.captured(1), {m.captured(2).toInt(), m.captured(3)});
    return cells;
}

// The number format code of each cell style of styles.xml, in order.
QStringList style_formats(const QString& styles)
{
    // Built-in formats need no declaration in styles.xml, so the three used are listed here and
    // the declared ones added. An unknown number stands for itself, which keeps a failed
    // comparison readable.
    QHash<QString, QString> codes = {{QStringLiteral("0"), QStringLiteral("General")},
                                     {QStringLiteral("3"), QStringLiteral("#,##0")},
                                     {QStringLiteral("4"), QStringLiteral("#,##0.00")}};
    static const QRegularExpression custom(QStringLiteral("<numFmt numFmtId=\"([0-9]+)\" formatCode=\"([^\"]*)\""));
    for (const QRegularExpressionMatch& m : custom.globalMatch(styles))
        codes.insert(m.captured(1), m.captured(2));
    // The search stays inside cellXfs: styles.xml can hold xf elements elsewhere, and counting
    // those would shift the positions that the cells' style numbers refer to.
    const qsizetype xfs = styles.indexOf(QLatin1String("<cellXfs"));
    static const QRegularExpression xf(QStringLiteral("<xf numFmtId=\"([0-9]+)\""));
    QStringList formats;
    for (const QRegularExpressionMatch& m :
         xf.globalMatch(styles.mid(xfs, styles.indexOf(QLatin1String("</cellXfs>")) - xfs)))
        formats << codes.value(m.captured(1), m.captured(1));
    return formats;
}

} // namespace

void TstComparison::workbook_sheet_and_pdf_section()
{
    TwoYears f;
    run_generation(f.w.state, f.w.ui);
    f.w.ui.clear();
    const std::optional<QString> path = write_workbook(f.w.state, f.w.ui, false);
    QVERIFY2(path, qPrintable(f.w.ui.texts().join(QLatin1Char('\n'))));
    // Skipping only here lets the writing of the workbook be checked on machines without unzip
    // too.
    if (!have_tool(QStringLiteral("unzip")))
        QSKIP("unzip is not installed");
    const QString workbook = QString::fromUtf8(
        run_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), *path, QStringLiteral("xl/workbook.xml")}));
    static const QRegularExpression sheet_name(QStringLiteral("<sheet name=\"([^\"]*)\""));
    QStringList names;
    for (const QRegularExpressionMatch& m : sheet_name.globalMatch(workbook))
        names << m.captured(1);
    // The comparison's sheet comes last but for the dashboard's charts drawn from it.
    QCOMPARE(names.mid(names.size() - 2), (QStringList{QStringLiteral("Comparaison"), QStringLiteral("Tableau de bord")}));
    // Sheet files count from 1, so the last but one of n sheets is number n - 1.
    const QString sheet = QString::fromUtf8(
        run_tool(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), *path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(names.size() - 1)}));
    const QStringList formats = style_formats(QString::fromUtf8(
        run_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), *path, QStringLiteral("xl/styles.xml")})));
    const QHash<QString, QPair<int, QString>> cells = xml_numbers(sheet);
    // Row 5, Médecine: charges, their change in percent, work units, the cost and its change.
    const struct {
        const char* cell;
        const char* value;
        const char* format;
    } expected[] = {
        {"D5", "1250", "#,##0"},  {"E5", "1200", "#,##0"},  {"G5", "0.042", "0.0%"},   {"H5", "125", "#,##0"},
        {"J5", "10", "#,##0.00"}, {"L5", "-0.167", "0.0%"}, {"M5", "3.5", "#,##0.00"}, {"G11", "0.233", "0.0%"},
    };
    // Percentages are stored as rounded fractions, 0.042 for 4,2 %. Row 5 holds the first line
    // after the header, so the establishment's total, the seventh, is in row 11.
    for (const auto& e : expected) {
        const QString ref = QString::fromLatin1(e.cell);
        // value() would answer a missing reference with an empty pair; this check names the absent
        // cell instead.
        QVERIFY2(cells.contains(ref), e.cell);
        QCOMPARE(cells.value(ref).second, QString::fromLatin1(e.value));
        QCOMPARE(formats.value(cells.value(ref).first), QString::fromLatin1(e.format));
    }
    // An empty percentage is no cell at all; the state is a text.
    QVERIFY(!cells.contains(QStringLiteral("G6")));
    QVERIFY(sheet.contains(QStringLiteral("<c r=\"C8\" t=\"inlineStr\"><is><t>nouvelle</t></is></c>")));

    if (!have_tool(QStringLiteral("pdftotext")))
        QSKIP("pdftotext is not installed");
    const std::optional<QString> pdf = write_pdf(f.w.state, f.w.ui, false);
    QVERIFY(pdf);
    const QString text = QString::fromUtf8(
        run_tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), *pdf, QStringLiteral("-")}));
    QVERIFY(text.contains(QStringLiteral("Comparaison de 2024 avec 2023")));
    QVERIFY(text.contains(QStringLiteral("supprimée")));
}

// The PDF document lays out its pages with Qt's GUI part.
QTEST_MAIN(TstComparison)
#include "tst_comparison.moc"
