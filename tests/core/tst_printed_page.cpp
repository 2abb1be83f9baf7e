// A page printed by a browser (headless Chromium, to PDF, read back with pdftotext): every
// column of a table wider than a sheet is printed, each sheet of landscape A4 with the label
// column and the header rows; the screen's one table is not printed as well.
#include "core/page_writer.h"
#include "core/scripted_ui.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;

namespace {

// Gives the program's standard output decoded as UTF-8, or an empty string when it does not start,
// runs past 120 seconds, crashes or exits with a code other than 0. The failure is only logged, so
// callers notice it through what is missing from the text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

ShownCell cell(const QString& text, CellKind kind = CellKind::Text, bool bold = false)
{
    ShownCell c;
    c.text = text;
    c.shown = text;
    c.kind = kind;
    c.bold = bold;
    c.alignment = Alignment::Right;
    return c;
}

// A cost table of `columns` sub-sections: the section header row, the sub-sections' names,
// then `rows` rows of amounts under their labels.
ShownTable cost_table(int columns, int rows)
{
    // With two header rows, the amounts start at the third row. The sub-sections' titles change
    // every ten columns: 1 to 9 are under "SI 1", 10 to 19 under "SI 2", 36 under "SI 4".
    ShownBlock block;
    block.header_rows = 2;
    ShownRow sections{cell(QStringLiteral("Dépenses enregistrées au CAA"), CellKind::Header, true)};
    ShownRow names{cell(QStringLiteral(" "), CellKind::Text, true)};
    for (int c = 1; c <= columns; ++c) {
        sections << cell(QStringLiteral("SI %1").arg(1 + c / 10), CellKind::Header, true);
        names << cell(QStringLiteral("Unité%1").arg(c, 2, 10, QLatin1Char('0')), CellKind::Text, true);
    }
    block.rows << sections << names;
    for (int r = 1; r <= rows; ++r) {
        ShownRow row{cell(QStringLiteral("Ligne%1 des charges").arg(r), CellKind::Text, true)};
        for (int c = 1; c <= columns; ++c) {
            // The text and the number must agree: row 1, column 5 gives "15 035" and 15035. Rows
            // may share the thousands (row 1, column 12 and row 2, column 2 both have 22), but the
            // last three digits, 084 and 014, tell the columns apart.
            ShownCell amount = cell(QStringLiteral("%1 %2").arg(r * 10 + c).arg(c * 7 % 1000, 3, 10, QLatin1Char('0')),
                                    CellKind::Whole);
            amount.number = (r * 10 + c) * 1000.0 + c * 7 % 1000;
            row << amount;
        }
        block.rows << row;
    }
    ShownTable table;
    table.title = QStringLiteral("Tableau 1");
    table.subtitle = QStringLiteral("750000001 : Centre hospitalier de test - Année : 2024");
    table.blocks << block;
    return table;
}

} // namespace

class PrintedPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void every_column_printed_data();
    void every_column_printed();
};

void PrintedPageTest::initTestCase()
{
    // A failure in initTestCase keeps Qt Test from running the other functions, so a missing tool
    // is reported once, by its name.
    for (const char* tool : {"chromium", "pdftotext", "pdfinfo"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is missing: scripts/setup.sh installs it").arg(tool)));
}

void PrintedPageTest::every_column_printed_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("print_section");
    QTest::newRow("narrow") << 4 << 10 << false;
    QTest::newRow("36 columns") << 36 << 10 << true;
    QTest::newRow("36 columns on more than a sheet's height") << 36 << 60 << true;
}

void PrintedPageTest::every_column_printed()
{
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(bool, print_section);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("750000001.2024.tableau1.htm"));
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ScriptedUi ui;
    const ShownTable table = cost_table(columns, rows);
    QVERIFY(write_page_file(ui, page, table));
    QCOMPARE(page_lines(table).contains(QStringLiteral("<div class=\"print\">")), print_section);
    // The result is not looked at: without a PDF, pdfinfo fails next and the page size check stops
    // the test. The profile in the temporary folder keeps the run apart from the user's own
    // browser, and without header and footer no date or address is mixed into the text read back.
    run(QStringLiteral("chromium"),
        {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
         QStringLiteral("--user-data-dir=") + dir.filePath(QStringLiteral("profile")),
         QStringLiteral("--no-pdf-header-footer"), QStringLiteral("--print-to-pdf=") + pdf,
         QUrl::fromLocalFile(page).toString()});
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+841.\\d+ x 59\\d.\\d+ pts \\(A4\\)"))),
             qPrintable(info));
    // Without a match the captured text is empty and toInt gives 0, which the next check refuses;
    // the loop over the sheets would otherwise pass without looking at one.
    const int sheets = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QVERIFY(sheets >= 1);
    const QString all = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Every sub-section's header once per slice it heads, the screen's table not printed.
    const int slices = static_cast<int>(all.count(QStringLiteral("Dépenses enregistrées au CAA")));
    for (int c = 1; c <= columns; ++c) {
        const QString name = QStringLiteral("Unité%1").arg(c, 2, 10, QLatin1Char('0'));
        QVERIFY2(all.count(name) >= 1, qPrintable(name + QLatin1Char('\n') + all.left(3000)));
        // Row 1's amount in this column, with a plain or a no-break space. The digits are guarded
        // on both sides because "11 007" is also the end of row 11's "111 007". Exactly one match
        // shows that the column is neither lost nor printed twice.
        const QRegularExpression amount(
            QStringLiteral("(?<!\\d)%1[ \u00A0]%2(?!\\d)").arg(10 + c).arg(c * 7 % 1000, 3, 10, QLatin1Char('0')));
        QVERIFY2(all.count(amount) == 1, qPrintable(name));
    }
    // The header count grows when a slice runs over several sheets, while a label is printed once
    // per slice, hence the factor. Four slices on two sheets each give 8 headers and 4 labels: 4 *
    // 8 >= 8. A label never printed gives 0 and fails.
    for (int r = 1; r <= rows; ++r)
        QVERIFY2(all.count(QRegularExpression(QStringLiteral("Ligne%1 des charges\\n").arg(r))) * sheets >= slices,
                 qPrintable(QString::number(r)));
    // The narrow table may show its header once at most; as the loop below wants it on each sheet,
    // that table must fit on one.
    QCOMPARE(slices > 1, print_section);
    // Each sheet under the label column's header and the sub-sections' names.
    for (int s = 1; s <= sheets; ++s) {
        const QString text = run(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QString::number(s), QStringLiteral("-l"), QString::number(s), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Dépenses enregistrées au CAA")) && text.contains(QStringLiteral("Unité"))
                     && text.contains(QStringLiteral("Ligne")),
                 qPrintable(text));
    }
}

QTEST_MAIN(PrintedPageTest)
#include "tst_printed_page.moc"
