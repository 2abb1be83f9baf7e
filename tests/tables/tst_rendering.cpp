// Rendering stored tables: the per-table cell rules, the cell HTML, the CSV file and the
// page, read as a dense rectangle by counting, under "," and ".".
#include "core/generated_files.h"
#include "core/page_writer.h"
#include "setup/breakdown.h"
#include "support/reference.h"
#include "support/unprivileged.h"
#include "support/workspace.h"
#include "table_fixture.h"
#include "tables/cell_store.h"
#include "tables/generation.h"
#include "tables/rendering.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace tolka;

// Makes both enumerations storable in a QVariant, which QTest::addColumn and QFETCH need for a
// column of a custom type.
Q_DECLARE_METATYPE(tolka::Alignment)
Q_DECLARE_METATYPE(tolka::CellMarker)

namespace {

// Builds the padding of the expected texts without chaine_nbsp, so the two can be compared in
// nbsp_helpers. A count below 1 gives an empty string.
QString nbsp(int n)
{
    return QStringLiteral("&nbsp;").repeated(n);
}

QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file and an empty one look alike
    // here; callers compare against bytes they know to be there.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The lines of a generated file, which must each end with CR LF.
QStringList read_lines(const QString& path)
{
    const QByteArray bytes = read_bytes(path);
    // The marker stands in for the content, so a wrong ending shows up in the comparison of the
    // caller instead of passing as a normal last line.
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("<no final CR LF>")};
    // The last CR LF is cut before splitting, or the list would end with an extra empty line:
    // "a\r\nb\r\n" gives the two lines "a" and "b".
    QStringList lines = decode_windows1252(bytes.left(bytes.size() - 2)).split(QStringLiteral("\r\n"));
    return lines;
}

// Cells given row by row from (first_row, first_column).
void store_rows(test::Workspace& ws, qint16 numero, const QList<QStringList>& rows, int first_row = 0, int first_column = 0)
{
    // Coordinates come from the position in the lists plus the offsets: with first_row and
    // first_column at 1, the second text of the first row is stored at row 1, column 2. Rows may
    // differ in length; nothing is filled in for the shorter ones.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, numero, first_row + r,
                              first_column + c, rows.at(r).at(c));
}

// Writes table `numero`'s two files as its button of the tables window does, without opening
// the page; returns the path of the file with that ending.
QString render(test::Workspace& ws, qint16 numero, bool page)
{
    for (const StoredTable& table : stored_tables())
        if (table.numero == numero) {
            // The list of written files is dropped, so the path below is returned even if the
            // write failed. The caller has to check the messages or the file content.
            write_table_files(ws.state, ws.ui, table, false);
            return ws.state.output_path(page ? table.html_ending() : table.csv_ending());
        }
    // Reached only when no stored table has this number; the empty path then fails the comparison
    // of the caller.
    return QString();
}

const QString k_shortage = QStringLiteral("Pb lors de la réalisation du tableau");

// A Table 1 of one sub-section, with a digits-only label and an apostrophe.
QList<QStringList> small_table1(const QString& cost, const QString& total)
{
    // Three full rows of three columns. The cost lands at (2,1) and the total at (2,2), both in
    // the last row. The outer spaces of the labels are part of the stored text and must stay,
    // since the reference files are compared with what is rendered from them.
    return {
        {QStringLiteral("Dépenses enregistrées au CAA "), QStringLiteral("SI 1"), QStringLiteral("  ")},
        {QStringLiteral(" "), QStringLiteral("2003"), QStringLiteral(" Total ")},
        {QStringLiteral("Coût net de l'UO"), cost, total},
    };
}

} // namespace

// Checks rendering from the inside out: cell_style alone, then format_cellule alone, then whole
// files made by write_table_files from cells put in the database of a workspace. Each slot with a
// _data twin runs once per row of that twin. Tests of files set the locale when numbers matter,
// store cells, write, and then look at the returned paths, the files, and the messages and opened
// pages that ws.ui recorded. Every test builds its own workspace, so they do not depend on their
// order.
class RenderingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cell_rules_data();
    void cell_rules();
    void cell_html_data();
    void cell_html();
    void nbsp_helpers();
    void csv_file();
    void html_page_data();
    void html_page();
    void table_without_header_row();
    void every_table_of_an_establishment();
    void missing_cell_stops_at_the_shortage();
    void table_without_cells();
    void button_writes_both_files_and_opens_the_page();
    void page_that_cannot_be_written_is_not_opened_data();
    void page_that_cannot_be_written_is_not_opened();
    void database_failure_reported_once();
};

void RenderingTest::cell_rules_data()
{
    // The column types must match those named in the QFETCH calls of cell_rules, which is why the
    // table number is an int here and is cast to qint16 only at the call.
    QTest::addColumn<int>("numero");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("c");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<CellMarker>("marker");
    // Every table below has rows 0..12 and columns 0..8.
    const auto L = Alignment::Left, C = Alignment::Center, R = Alignment::Right;
    const auto none = CellMarker::None, head = CellMarker::Header, two = CellMarker::TwoDecimals;
    // The corner is both in the label column, which is left-aligned, and in the header row, which
    // is centred; the header's alignment is the one expected.
    QTest::newRow("1 corner: centre wins") << 1 << 0 << 0 << true << C << head;
    QTest::newRow("1 sub-section label") << 1 << 1 << 0 << true << C << none;
    QTest::newRow("1 label") << 1 << 2 << 0 << true << L << none;
    QTest::newRow("1 amount") << 1 << 2 << 3 << false << R << none;
    QTest::newRow("1 subtotal row") << 1 << 7 << 3 << true << R << none;
    QTest::newRow("1 net charges row") << 1 << 9 << 3 << true << R << none;
    // Row 12 is the last row. Its amounts take two decimals and are not bold, while its label in
    // column 0 keeps the plain label style.
    QTest::newRow("1 cost per unit") << 1 << 12 << 3 << false << R << two;
    QTest::newRow("1 cost per unit label") << 1 << 12 << 0 << true << L << none;
    QTest::newRow("10 header") << 10 << 0 << 4 << true << C << head;
    QTest::newRow("10 label") << 10 << 5 << 0 << true << L << none;
    // Two decimals depend on the row in table 10: rows 5 and 10 have them, and row 6, checked
    // below, does not.
    QTest::newRow("10 percent") << 10 << 5 << 2 << false << R << two;
    QTest::newRow("10 raised cost") << 10 << 10 << 8 << false << R << two;
    QTest::newRow("10 share") << 10 << 6 << 2 << false << R << none;
    QTest::newRow("2 header") << 2 << 0 << 3 << true << C << head;
    QTest::newRow("2 plain") << 2 << 3 << 3 << false << R << none;
    // In table 2 the last row (12) and the one two above it (10) are bold, but row 11 between them
    // is not. Testing all three catches a rule that is off by one.
    QTest::newRow("2 total row") << 2 << 12 << 3 << true << R << none;
    QTest::newRow("2 sub-total row") << 2 << 10 << 3 << true << R << none;
    QTest::newRow("2 general logistics row") << 2 << 11 << 3 << false << R << none;
    // The same pattern across the columns: 8 and 6 are bold, 7 is not.
    QTest::newRow("2 total column") << 2 << 4 << 8 << true << R << none;
    QTest::newRow("2 sub-total column") << 2 << 4 << 6 << true << R << none;
    QTest::newRow("2 structure column") << 2 << 4 << 7 << false << R << none;
    QTest::newRow("2 label") << 2 << 4 << 0 << true << L << none;
    QTest::newRow("3 label") << 3 << 4 << 1 << true << L << none;
    QTest::newRow("4 amount") << 4 << 4 << 2 << false << R << none;
    // Table 11 is right-aligned throughout, even in its header row and label column, unlike the
    // tables above.
    QTest::newRow("11 header") << 11 << 0 << 3 << true << R << head;
    QTest::newRow("11 label") << 11 << 3 << 0 << true << R << none;
    QTest::newRow("11 total") << 11 << 3 << 8 << true << R << none;
    QTest::newRow("11 units") << 11 << 3 << 4 << false << R << none;
    // A number without rules of its own gets plain right-aligned cells, yet row 0 still carries
    // the header marker.
    QTest::newRow("other table") << 7 << 0 << 0 << false << R << head;
}

void RenderingTest::cell_rules()
{
    QFETCH(int, numero);
    QFETCH(int, r);
    QFETCH(int, c);
    QFETCH(bool, bold);
    QFETCH(Alignment, alignment);
    QFETCH(CellMarker, marker);
    // 12 and 8 are the highest row and column indexes, not counts; the rules for total rows and
    // columns are checked against them.
    const CellStyle s = cell_style(static_cast<qint16>(numero), r, c, 12, 8);
    QCOMPARE(s.bold, bold);
    QCOMPARE(s.alignment, alignment);
    QCOMPARE(s.marker, marker);
}

void RenderingTest::cell_html_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<Alignment>("alignment");
    QTest::addColumn<CellMarker>("marker");
    QTest::addColumn<QString>("expected");
    const auto L = Alignment::Left, C = Alignment::Center, R = Alignment::Right;
    const auto none = CellMarker::None, head = CellMarker::Header, two = CellMarker::TwoDecimals;
    const QString right = QStringLiteral("<td align=\"right\">");
    // Without a marker an amount is rounded to a whole number: 1234,567 becomes 1235, grouped by
    // thousands.
    QTest::newRow("fr whole number") << "fr"
                                     << "1234,567" << false << R << none << right + "1&nbsp;235</td>";
    // The group separator is a non-breaking space in English too, not a comma; only the decimal
    // mark follows the locale, as the two-decimal rows show.
    QTest::newRow("en whole number") << "en"
                                     << "1234.567" << false << R << none << right + "1&nbsp;235</td>";
    QTest::newRow("fr two decimals") << "fr"
                                     << "1234,567" << false << R << two << right + "1&nbsp;234,57</td>";
    QTest::newRow("en two decimals") << "en"
                                     << "1234.567" << false << R << two << right + "1&nbsp;234.57</td>";
    // The missing second decimal is filled with a zero.
    QTest::newRow("fr 2,5 shown 2,50") << "fr"
                                       << "2,5" << false << R << two << right + "2,50</td>";
    // A stored cell holds no grouping: its one mark is the decimal one, whichever it is.
    QTest::newRow("en reads the French mark") << "en"
                                              << "2,5" << false << R << none << right + "3</td>";
    // The mirror case of the row above: a point is read as the decimal mark under French, and the
    // result is written with a comma.
    QTest::newRow("fr reads the English mark") << "fr"
                                               << "1234.567" << false << R << two << right + "1&nbsp;234,57</td>";
    QTest::newRow("billions grouped") << "fr"
                                      << "1231604456" << false << R << none << right + "1&nbsp;231&nbsp;604&nbsp;456</td>";
    // Halves round away from zero: -1000,5 gives -1001, where rounding to even would give -1000.
    QTest::newRow("negative half away") << "fr"
                                        << "-1000,5" << false << R << none << right + "-1&nbsp;001</td>";
    // Without the header marker, any text that reads as a number is treated as an amount, so a
    // label of digits gets a group separator. With the marker, in the next row, it stays 2003.
    QTest::newRow("digits-only label") << "fr"
                                       << "2003" << false << R << none << right + "2&nbsp;003</td>";
    QTest::newRow("digits-only header") << "fr"
                                        << "2003" << true << C << head
                                        << "<td align=\"center\"><b>" + nbsp(8) + "2003" + nbsp(8) + "</b></td>";
    // A header is padded on both sides by half of what it lacks to 20 characters, rounded up: 4
    // characters give (20 - 4) / 2 = 8 spaces on each side.
    QTest::newRow("header of 4") << "en"
                                 << "SI 1" << false << R << head << right + nbsp(8) + "SI&nbsp;1" + nbsp(8) + "</td>";
    // The rounding case: 19 characters lack one, and the half is rounded up to 1 on each side, so
    // the padded header has 21.
    QTest::newRow("header of 19") << "fr"
                                  << "Logistique Médicale" << false << R << head
                                  << right + nbsp(1) + "Logistique&nbsp;Médicale" + nbsp(1) + "</td>";
    // Exactly 20 characters, so no padding is left to add.
    QTest::newRow("header of 20") << "fr"
                                  << "Charges nettes total" << false << R << head
                                  << right + "Charges&nbsp;nettes&nbsp;total</td>";
    // Longer than 20: the padding would be negative and is simply absent, and the text is not cut.
    QTest::newRow("header of 23") << "fr"
                                  << "Total compte adm. xxxxx" << false << R << head
                                  << right + "Total&nbsp;compte&nbsp;adm.&nbsp;xxxxx</td>";
    // The length is that of the raw text: "A & B" has 5 characters, which gives 7.5 and so 8
    // spaces. Counted after escaping, "A &amp; B" would have 9 and get only 6.
    QTest::newRow("header padded before escaping")
        << "fr"
        << "A & B" << false << R << head << right + nbsp(8) + "A&nbsp;&amp;&nbsp;B" + nbsp(8) + "</td>";
    // Ten spaces on each side meet with nothing between them, hence 20 in a row.
    QTest::newRow("empty header") << "fr"
                                  << "" << false << R << head << right + nbsp(20) + "</td>";
    QTest::newRow("apostrophe kept") << "fr"
                                     << "Nature de l'UO" << true << L << none
                                     << "<td align=\"left\"><b>Nature de l'UO</b></td>";
    // The four characters <, >, & and " are escaped, while the spaces stay ordinary ones because
    // the cell has no header marker.
    QTest::newRow("markup escaped") << "fr"
                                    << "Lab <A> & \"B\"" << false << L << none
                                    << "<td align=\"left\">Lab &lt;A&gt; &amp; &quot;B&quot;</td>";
    // A lone space is not a number: it must stay as it is, neither turned into 0 nor into a
    // non-breaking space.
    QTest::newRow("one space") << "fr"
                               << " " << false << R << none << right + " </td>";
    // Text that is not a number passes through unchanged even where two decimals are asked for.
    QTest::newRow("dash") << "fr"
                          << "-" << false << R << two << right + "-</td>";
    // An empty cell stays empty instead of showing 0, and the bold tags are written around
    // nothing.
    QTest::newRow("empty") << "en"
                           << "" << true << C << none << "<td align=\"center\"><b></b></td>";
}

void RenderingTest::cell_html()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    QFETCH(Alignment, alignment);
    QFETCH(CellMarker, marker);
    QFETCH(QString, expected);
    // Has to be set before format_cellule runs, as the decimal mark of the result depends on it.
    const test::LocaleGuard guard(locale == QLatin1String("fr") ? test::french() : test::english());
    QCOMPARE(format_cellule(text, bold, alignment, marker), expected);
}

void RenderingTest::nbsp_helpers()
{
    // Every space is replaced one for one, at the ends and in a run as well, so the width of the
    // text is kept.
    QCOMPARE(espaces_nbsp(QStringLiteral(" a  b ")), QStringLiteral("&nbsp;a&nbsp;&nbsp;b&nbsp;"));
    QCOMPARE(chaine_nbsp(3), nbsp(3));
    QCOMPARE(chaine_nbsp(0), QString());
    // Zero and negative counts give an empty string, never an error, so a caller may pass a
    // computed difference as it is.
    QCOMPARE(chaine_nbsp(-2), QString());
}

// Each line holds one field per column, each followed by ";", in Windows-1252 with CR LF;
// another establishment's and year's cells of the same table are not read.
void RenderingTest::csv_file()
{
    const test::LocaleGuard guard(test::french());
    test::Workspace ws;
    ws.configure();
    // The texts hold what is delicate in such a file: an empty field, the separator inside a
    // field, quotes, a lone space and an accented capital whose byte depends on the encoding.
    store_rows(ws, Table1C, {{"", "Type d'UO", "Total", "Écho", "x"}, {"Labo; nuit", " ", "2,5", "say \"hi\"", "0"}});
    // This cell shares position (0,0) with one of ours, so a query that forgot the establishment
    // would read one cell too many.
    test::insert_cell(ws.db(), QStringLiteral("690000002"), ws.state.annee_courante, Table1C, 0, 0, QStringLiteral("other"));
    // Placed at row 5, column 9, outside our 2 by 5 cells: read by mistake, it would also enlarge
    // the table.
    test::insert_cell(ws.db(), ws.state.finess_courant, 2023, Table1C, 5, 9, QStringLiteral("last year"));
    const QString path = render(ws, Table1C, false);
    TOLKA_COMPARE_REFERENCE(path, QStringLiteral("tables/fields.tableau1c.csv"));
    QVERIFY(ws.ui.shown().isEmpty());
}

void RenderingTest::html_page_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("total");
    // The cost is shown with two decimals, the total too (the last row); the labels centred
    // and bold, the digits-only label as a number.
    QTest::newRow("fr") << "fr"
                        << "2,5"
                        << "1234,567";
    QTest::newRow("en") << "en"
                        << "2.5"
                        << "1234.567";
}

void RenderingTest::html_page()
{
    QFETCH(QString, locale);
    QFETCH(QString, cost);
    QFETCH(QString, total);
    const test::LocaleGuard guard(locale == QLatin1String("fr") ? test::french() : test::english());
    test::Workspace ws;
    ws.configure();
    store_rows(ws, Table1, small_table1(cost, total));
    const QString path = render(ws, Table1, true);
    QVERIFY(ws.ui.shown().isEmpty());
    // One reference file per locale, chosen by the name of the data row's locale.
    TOLKA_COMPARE_REFERENCE(path, QStringLiteral("tables/small.%1.tableau1.htm").arg(locale));
}

// A table whose rows start at 1 has no header row: nothing is padded.
void RenderingTest::table_without_header_row()
{
    const test::LocaleGuard guard(test::french());
    test::Workspace ws;
    ws.configure();
    // The cells occupy rows 1 to 2 and columns 1 to 2, so none is in row 0, where the header
    // marker is given.
    store_rows(ws, TableSynthese, {{"Structure", "1500,5"}, {"Total Synthèse", "-2,5"}}, 1, 1);
    const QString path = render(ws, TableSynthese, true);
    QVERIFY(ws.ui.shown().isEmpty());
    TOLKA_COMPARE_REFERENCE(path, QStringLiteral("tables/without-header.tableau3.htm"));
}

// Every table of a small establishment, as the generation run builds it: the default
// breakdown and five sub-sections whose labels are markup, a formula, digits, a negative
// number and an apostrophe, every amount filled, work units distributed.
void RenderingTest::every_table_of_an_establishment()
{
    const test::LocaleGuard guard(test::french());
    test::Workspace ws;
    ws.configure(QStringLiteral("750000001"), 2024, QStringLiteral("CH <Nord> & \"Sud\""));
    // Each addition is checked at once, because a label that was refused would shift the
    // sub-section numbers from which the amounts below are computed.
    for (const QString& label : {QStringLiteral("A & <B> \"q\";x"), QStringLiteral("=1+2"), QStringLiteral("2003"),
                                 QStringLiteral("-12"), QStringLiteral("Nature de l'UO")})
        QCOMPARE(add_subsection(ws.state, ws.ui, 1, 1, label), EditOutcome::Done);
    // Amounts follow from numSSI, so sub-sections differ and a mixed-up column shows: number 2
    // gets 2469.134, 21, 100 and -6.5 in its four groups. The reference files therefore depend on
    // the numbers given to the sub-sections.
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe1 = numSSI * 1234.567, groupe2 = numSSI * 10.5, groupe3 = 100, "
                                "groupe4 = -numSSI * 3.25, credexc = numSSI * 0.5, recsubs = -numSSI, nbuo = numSSI * 10, "
                                "UO = 'Journées'"));
    // Pairs each sub-section of sections 4 and 6 with each one of sections 1 and 2 in the same
    // establishment and year. The remainder by 13 spreads the units over 0 to 12: numbers 4 and 1
    // give 29 % 13 = 3.
    ws.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) "
                                "SELECT a.finess, a.annee, a.numSSI, b.numSSI, (a.numSSI * 7 + b.numSSI) % 13 "
                                "FROM SSI a JOIN SSI b ON b.finess = a.finess AND b.annee = a.annee "
                                "WHERE a.numSI IN (4, 6) AND b.numSI IN (1, 2)"));
    ws.db().exec(QStringLiteral("UPDATE recollement SET compte603 = 1000.5, compte672 = 200"));
    // Has to come after all the data above, since rendering only reads the cells that this run
    // stores.
    QVERIFY(run_generation(ws.state, ws.ui).complete);
    // Drops the messages of the generation, so that the final check covers the rendering alone.
    ws.ui.clear();
    for (const StoredTable& table : stored_tables()) {
        // Two paths mean that both the CSV file and the page were written, before either is
        // compared.
        QCOMPARE(write_table_files(ws.state, ws.ui, table, false).size(), 2);
        for (const QString& ending : {table.csv_ending(), table.html_ending()})
            TOLKA_COMPARE_REFERENCE(ws.state.output_path(ending), QStringLiteral("tables/establishment") + ending);
    }
    QVERIFY(ws.ui.shown().isEmpty());
}

// Cells are placed by counting: a missing cell shifts the later ones, and the writers stop
// at the row that can no longer be filled, keeping the rows before it.
void RenderingTest::missing_cell_stops_at_the_shortage()
{
    const test::LocaleGuard guard(test::french());
    test::Workspace ws;
    ws.configure();
    store_rows(ws, Table1, small_table1(QStringLiteral("2,5"), QStringLiteral("0")));
    // Leaves 8 cells for 3 rows of 3. Counting fills row 0, then row 1 with " ", " Total " and
    // "Coût net de l'UO"; row 2 is left with only "2,5" and "0", so both writers stop there.
    ws.db().exec(QStringLiteral("DELETE FROM tableaux WHERE ligne = 1 AND colonne = 1"));
    const QStringList written = write_table_files(ws.state, ws.ui, stored_tables().at(0), true);
    // The message comes twice, once from each writer, as each one meets the shortage on its own.
    QCOMPARE(ws.ui.texts(), (QStringList{k_shortage, k_shortage}));
    QCOMPARE(ws.ui.shown().at(0).icon, Icon::Critical);
    QCOMPARE(ws.ui.shown().at(0).title, QStringLiteral("Tolka"));
    const QString csv = ws.state.output_path(QStringLiteral(".tableau1.csv"));
    const QString html = ws.state.output_path(QStringLiteral(".tableau1.htm"));
    QCOMPARE(written, (QStringList{csv, html}));
    // The rows before the shortage, and no end to the page.
    TOLKA_COMPARE_REFERENCE(csv, QStringLiteral("tables/shortage.tableau1.csv"));
    TOLKA_COMPARE_REFERENCE(html, QStringLiteral("tables/shortage.tableau1.htm"));
    // The partial page is still opened.
    QCOMPARE(ws.ui.opened(), QStringList{html});
}

// No cell at all, a table never built for this year: said once, no file, and no page of an
// earlier run left to be opened.
void RenderingTest::table_without_cells()
{
    test::Workspace ws;
    ws.configure();
    const StoredTable& table2 = *find_stored_table(QStringLiteral("2"));
    const QString csv = ws.state.output_path(table2.csv_ending());
    const QString html = ws.state.output_path(table2.html_ending());
    for (const QString& stale : {csv, html}) {
        // The file is closed when f goes out of scope at the end of each pass, so the text is on
        // disk before the table is written.
        QFile f(stale);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier run\r\n");
    }
    QVERIFY(write_table_files(ws.state, ws.ui, table2, true).isEmpty());
    QVERIFY(!QFile::exists(csv));
    QVERIFY(!QFile::exists(html));
    // One message for the whole table, unlike a shortage, which each writer reports.
    QCOMPARE(ws.ui.texts(), QStringList{not_generated_message()});
    QCOMPARE(ws.ui.shown().first().icon, Icon::Critical);
    QVERIFY(ws.ui.opened().isEmpty());
}

void RenderingTest::button_writes_both_files_and_opens_the_page()
{
    const test::LocaleGuard guard(test::english());
    test::Workspace ws;
    ws.configure();
    store_rows(ws, Table1B, {{" ", "SI 1"}, {" ", "Médecine d'urgence"}});
    const StoredTable& table = *find_stored_table(QStringLiteral("1b"));
    QCOMPARE(table.numero, Table1B);
    const QStringList first = write_table_files(ws.state, ws.ui, table, true);
    // The names are spelled out here instead of taken from output_path, which pins down their
    // form: establishment, year, ending.
    const QString csv = ws.path(QStringLiteral("750000001.2024.tableau1b.csv"));
    const QString html = ws.path(QStringLiteral("750000001.2024.tableau1b.htm"));
    QCOMPARE(first, (QStringList{csv, html}));
    QCOMPARE(ws.ui.opened(), QStringList{html});
    // The title is expected on the second line of the page. value(1) gives an empty string when
    // there are fewer lines, so the check fails without reading past the list.
    QVERIFY(read_lines(html).value(1).contains(
        QStringLiteral("<title>Tableau 1B : Répartition de la logistique médicale</title>")));
    // Both files are kept in memory before the second call, which overwrites them.
    const QByteArray csv_bytes = read_bytes(csv);
    const QByteArray html_bytes = read_bytes(html);
    // A second click writes the same files again; without `open` nothing is opened.
    QCOMPARE(write_table_files(ws.state, ws.ui, table, false), first);
    QCOMPARE(read_bytes(csv), csv_bytes);
    QCOMPARE(read_bytes(html), html_bytes);
    // Still the one page opened by the first call.
    QCOMPARE(ws.ui.opened().size(), 1);
    QVERIFY(ws.ui.shown().isEmpty());
}

void RenderingTest::page_that_cannot_be_written_is_not_opened_data()
{
    // "cells" says whether table 1 has anything to render, "folder" whether a folder or a
    // read-only file occupies the page's name.
    QTest::addColumn<bool>("cells");
    QTest::addColumn<bool>("folder");
    QTest::newRow("page name taken by a folder") << true << true;
    QTest::newRow("page protected against writing") << true << false;
    QTest::newRow("no cells, page name taken by a folder") << false << true;
}

// What bears the page's name is not this table: it is reported (or, for a table without
// cells, the shortage is) and left as it was, and nothing is opened.
void RenderingTest::page_that_cannot_be_written_is_not_opened()
{
    QFETCH(bool, cells);
    QFETCH(bool, folder);
    // File permissions do not stop a privileged account, so only the read-only case needs this; a
    // folder cannot be opened for writing by any account.
    if (!folder)
        TOLKA_RUN_UNPRIVILEGED();
    test::Workspace ws;
    ws.configure();
    if (cells)
        store_rows(ws, Table1, small_table1(QStringLiteral("2,5"), QStringLiteral("0")));
    const StoredTable& table = stored_tables().at(0);
    const QString csv = ws.state.output_path(table.csv_ending());
    const QString html = ws.state.output_path(table.html_ending());
    if (folder) {
        QVERIFY(QDir().mkdir(html));
    } else {
        QFile f(html);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier run\r\n");
        // Closed first so that the text is written out before the permissions change.
        f.close();
        QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
        if (QFileInfo(html).isWritable())
            QSKIP("this account may write to a read-only file");
    }
    const QStringList written = write_table_files(ws.state, ws.ui, table, true);
    // Write permission is given back before the first check, since a failing check leaves the
    // function at once and would leave the file read-only.
    QFile::setPermissions(html, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(ws.ui.opened().isEmpty());
    if (cells) {
        // The CSV file does not depend on the page: it is written and returned even though the
        // page fails.
        QCOMPARE(written, QStringList{csv});
        QCOMPARE(ws.ui.failures(), 1);
        QCOMPARE(ws.ui.shown().size(), 1);
        QVERIFY2(ws.ui.last_text().contains(QDir::toNativeSeparators(html)), qPrintable(ws.ui.last_text()));
    } else {
        QVERIFY(written.isEmpty());
        QCOMPARE(ws.ui.texts(), QStringList{not_generated_message()});
    }
    // The folder must still be a folder and the file still a file: neither may be removed as a
    // leftover of an earlier run.
    QCOMPARE(QFileInfo(html).isDir(), folder);
    if (!folder)
        QCOMPARE(read_bytes(html), QByteArray("earlier run\r\n"));
}

void RenderingTest::database_failure_reported_once()
{
    test::Workspace ws;
    ws.configure();
    ws.db().exec(QStringLiteral("DROP TABLE tableaux"));
    QVERIFY(write_table_files(ws.state, ws.ui, stored_tables().at(0), true).isEmpty());
    // One report for the table, not one for each of its two files.
    QCOMPARE(ws.ui.failures(), 1);
    QCOMPARE(ws.ui.shown().size(), 1);
    QVERIFY(ws.ui.opened().isEmpty());
}

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(RenderingTest)
#include "tst_rendering.moc"
