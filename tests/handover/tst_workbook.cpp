// The workbook of every table, read as a ZIP of XML parts (sheets, numbers, formats, bold,
// frozen panes, print set-up) and, where LibreOffice is installed, by a spreadsheet program
// whose values must equal the CSV files' to the cent.
#include "core/generated_files.h"
#include "core/numbers.h"
#include "handover/handover.h"
#include "handover_fixture.h"
#include "staff/staff_tables.h"
#include "tables/rendering.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cmath>

using namespace tolka;

namespace {

const QStringList k_sheets = {"Tableau 1",     "Tableau 1B",     "Tableau 2",          "Synthèse",
                              "Tableau final", "Répartition UO", "Effectifs médicaux", "Effectifs non médicaux",
                              "Contrôles"};

QByteArray zip_entry(const QString& zip, const QString& entry)
{
    return test::run_tool(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
}

// A cell of a sheet's XML: its style number, type and value (a number, or a text within its
// cell).
struct XmlCell {
    int style = 0;
    bool number = false;
    QString value;
};

QHash<QString, XmlCell> sheet_cells(const QByteArray& xml)
{
    QHash<QString, XmlCell> out;
    QXmlStreamReader r(xml);
    QString ref;
    XmlCell cell;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("c")) {
            ref = r.attributes().value(QLatin1String("r")).toString();
            cell = XmlCell{r.attributes().value(QLatin1String("s")).toInt(),
                           r.attributes().value(QLatin1String("t")).isEmpty(), QString()};
        } else if (r.isStartElement() && r.name() == QLatin1String("v")) {
            cell.value = r.readElementText();
            out.insert(ref, cell);
        } else if (r.isStartElement() && r.name() == QLatin1String("t")) {
            // A text within its cell.
            cell.value += r.readElementText();
            out.insert(ref, cell);
        }
    }
    return out;
}

// Per style number: its number format and whether its font is bold.
struct XmlStyle {
    int number_format = 0;
    bool bold = false;
};

QList<XmlStyle> styles(const QByteArray& xml)
{
    QList<bool> bold_fonts;
    QList<XmlStyle> out;
    QXmlStreamReader r(xml);
    bool in_fonts = false;
    bool in_cell_xfs = false;
    while (!r.atEnd()) {
        r.readNext();
        const auto name = r.name();
        if (r.isStartElement()) {
            if (name == QLatin1String("fonts"))
                in_fonts = true;
            else if (name == QLatin1String("cellXfs"))
                in_cell_xfs = true;
            else if (in_fonts && name == QLatin1String("font"))
                bold_fonts << false;
            else if (in_fonts && name == QLatin1String("b"))
                bold_fonts.last() = true;
            else if (in_cell_xfs && name == QLatin1String("xf"))
                out << XmlStyle{r.attributes().value(QLatin1String("numFmtId")).toInt(),
                                bold_fonts.value(r.attributes().value(QLatin1String("fontId")).toInt())};
        } else if (r.isEndElement()) {
            if (name == QLatin1String("fonts"))
                in_fonts = false;
            else if (name == QLatin1String("cellXfs"))
                in_cell_xfs = false;
        }
    }
    return out;
}

QStringList file_fields(const QString& line)
{
    QStringList fields = line.split(QLatin1Char(';'));
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

QStringList csv_lines(const QString& path, bool windows1252)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const QString text = windows1252 ? decode_windows1252(bytes) : QString::fromUtf8(bytes);
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Every number of the CSV lines equals, to the cent, the value of the spreadsheet's field in
// the same place (the spreadsheet writes its values in the C locale's form).
void compare_numbers(const QString& what, const QStringList& csv, const QStringList& sheet, int* compared)
{
    QCOMPARE(sheet.size(), csv.size());
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QStringList ours = file_fields(csv.at(i));
        const QStringList theirs = sheet.at(i).split(QLatin1Char(';'));
        for (qsizetype j = 0; j < ours.size(); ++j) {
            QString field = ours.at(j);
            const std::optional<double> expected = parse_number(field.remove(QLatin1Char(' ')));
            if (!expected)
                continue;
            bool ok = false;
            const double value = theirs.value(j).toDouble(&ok);
            QVERIFY2(ok && std::fabs(value - *expected) < 0.005,
                     qPrintable(QStringLiteral("%1, line %2, field %3: %4 in the CSV file, %5 in the sheet")
                                    .arg(what)
                                    .arg(i)
                                    .arg(j)
                                    .arg(ours.at(j), theirs.value(j))));
            ++*compared;
        }
    }
}

} // namespace

// Each test reads the workbook of one establishment with every table computed, in French.
class WorkbookTest : public QObject {
    Q_OBJECT

    std::optional<test::LocaleGuard> m_locale;
    std::optional<test::Workspace> m_ws;
    QString m_path;

    QHash<QString, XmlCell> sheet(int number) const
    {
        return sheet_cells(zip_entry(m_path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)));
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void sheets_in_order_and_staff_rows_kept();
    void numbers_formats_and_bold_of_table1();
    void sheet_layout_and_print_setup();
    void labels_read_whole();
    void wide_sheet_printed_across_pages_data();
    void wide_sheet_printed_across_pages();
    void spreadsheet_reads_the_numbers_of_the_csv_files();
    void control_characters_written_as_spaces();
    void label_too_long_for_a_cell_cut_with_a_remark();
    void long_title_cut_in_the_page_header();
};

void WorkbookTest::init()
{
    m_locale.emplace(test::french());
    m_ws.emplace();
    m_ws->configure();
    test::compute_every_table(*m_ws);
    const std::optional<QString> path = write_workbook(m_ws->state, m_ws->ui, true);
    QVERIFY2(path, qPrintable(m_ws->ui.texts().join(QLatin1Char('|'))));
    m_path = *path;
    QCOMPARE(m_path, m_ws->path(QStringLiteral("750000001.2024.tableaux.xlsx")));
    QCOMPARE(m_ws->ui.opened(), QStringList{m_path});
    QVERIFY(m_ws->ui.shown().isEmpty());
}

void WorkbookTest::cleanup()
{
    m_ws.reset();
    m_locale.reset();
}

// One sheet per table in the window's order, the staff sheets last; the staff row whose
// counts are all zero is left out of its sheet but stays in the database.
void WorkbookTest::sheets_in_order_and_staff_rows_kept()
{
    QStringList names;
    const QByteArray workbook = zip_entry(m_path, QStringLiteral("xl/workbook.xml"));
    QXmlStreamReader r(workbook);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("sheet"))
            names << r.attributes().value(QLatin1String("name")).toString();
    QCOMPARE(names, k_sheets);
    QCOMPARE(m_ws->count(QStringLiteral("effnonmed")), 2);
    // The non-medical sheet has one sub-section column: the zero row's sub-section is not there.
    const QHash<QString, XmlCell> cells = sheet(8);
    QCOMPARE(cells.value(QStringLiteral("A4")).value, QStringLiteral("Charges de personnels non médicaux"));
    QCOMPARE(cells.value(QStringLiteral("B6")).value, QStringLiteral("Médecine"));
    QVERIFY(!cells.contains(QStringLiteral("C6")));
    // Row 8 of category A: 1 234,5 + 3 with two decimals.
    QCOMPARE(cells.value(QStringLiteral("A18")).value, QStringLiteral("Total ETP (hors emploi aidés)"));
    QCOMPARE(cells.value(QStringLiteral("B18")).value.toDouble(), 1237.5);
    QVERIFY(cells.value(QStringLiteral("B18")).number);
}

// Table 1: the page's whole numbers and two-decimal costs are numeric cells in "# ##0" and
// "# ##0,00", its bold rows and label column bold, other cells not; the staff sheets' amounts
// in "# ##0,00".
void WorkbookTest::numbers_formats_and_bold_of_table1()
{
    const QHash<QString, XmlCell> cells = sheet(1);
    const QList<XmlStyle> style = styles(zip_entry(m_path, QStringLiteral("xl/styles.xml")));
    struct Expected {
        const char* ref;
        const char* value;
        bool number;
        int format; // 0 general, 3 "#,##0", 4 "#,##0.00"
        bool bold;
    };
    const Expected expected[] = {
        {"A1", "750000001 : Centre hospitalier de test - Année : 2024", false, 0, true},
        {"A2", "Tableau 1", false, 0, true},
        {"A4", "Dépenses enregistrées au CAA ", false, 0, true}, // header row
        {"B5", "Médecine", false, 0, true},                      // sub-section labels
        {"A6", "Groupe 1", false, 0, true},                      // label column
        {"B6", "5000", true, 3, false},
        {"B7", "1200.5", true, 3, false}, // shown 1 201, kept whole
        {"B11", "6200.5", true, 3, true}, // row 7, bold
        {"B16", "1550", true, 4, false},  // the cost per work unit
    };
    for (const Expected& e : expected) {
        const XmlCell cell = cells.value(QString::fromLatin1(e.ref));
        const XmlStyle s = style.value(cell.style);
        QVERIFY2(cell.value == QString::fromUtf8(e.value) && cell.number == e.number && s.number_format == e.format
                     && s.bold == e.bold,
                 qPrintable(QStringLiteral("%1: %2 number %3 format %4 bold %5")
                                .arg(QString::fromLatin1(e.ref), cell.value)
                                .arg(cell.number)
                                .arg(s.number_format)
                                .arg(s.bold)));
    }
    // The staff sheets' amounts in euros as the cost sheets' two-decimal figures.
    const QList<std::pair<int, QString>> amounts = {{7, QStringLiteral("11")}, {8, QStringLiteral("7")}};
    for (const auto& [number, row] : amounts) {
        const QHash<QString, XmlCell> staff = sheet(number);
        QCOMPARE(staff.value(QStringLiteral("A") + row).value, QStringLiteral("Total en Euros"));
        const XmlCell amount = staff.value(QStringLiteral("B") + row);
        QVERIFY2(amount.number && style.value(amount.style).number_format == 4,
                 qPrintable(QStringLiteral("%1: %2 format %3")
                                .arg(number)
                                .arg(amount.value)
                                .arg(style.value(amount.style).number_format)));
    }
}

// Every sheet: header rows and label column frozen, landscape A4 (one page wide when its text
// stays readable), header rows repeated on every printed page, the title on top and the page
// number at the foot.
void WorkbookTest::sheet_layout_and_print_setup()
{
    const QString sheet = QString::fromUtf8(zip_entry(m_path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY(sheet.contains(QStringLiteral("<pane xSplit=\"1\" ySplit=\"5\" topLeftCell=\"B6\"")));
    // Table 1's sub-section columns would print too small on one page wide.
    QVERIFY(!sheet.contains(QStringLiteral("fitToPage")));
    QVERIFY(sheet.contains(QStringLiteral("<pageSetup paperSize=\"9\" scale=\"64\" orientation=\"landscape\"")));
    const QString table2 = QString::fromUtf8(zip_entry(m_path, QStringLiteral("xl/worksheets/sheet3.xml")));
    QVERIFY(table2.contains(QStringLiteral("<pageSetUpPr fitToPage=\"1\"/>")));
    QVERIFY(table2.contains(QStringLiteral("<pageSetup paperSize=\"9\" fitToHeight=\"0\" orientation=\"landscape\"")));
    QVERIFY(sheet.contains(QStringLiteral("<oddHeader>&amp;C750000001 : Centre hospitalier de test - Année : 2024 - "
                                          "Tableau 1</oddHeader><oddFooter>&amp;CPage &amp;P / &amp;N</oddFooter>")));
    // Column widths follow the longest text: the label column is wider than a number's.
    const QRegularExpression col(QStringLiteral("<col min=\"(\\d+)\" max=\"\\d+\" width=\"([0-9.]+)\""));
    QMap<int, double> widths;
    for (const QRegularExpressionMatch& m : col.globalMatch(sheet))
        widths.insert(m.captured(1).toInt(), m.captured(2).toDouble());
    QVERIFY2(widths.value(1) > 25 && widths.value(1) > widths.value(2), qPrintable(sheet.left(2000)));
    const QString workbook = QString::fromUtf8(zip_entry(m_path, QStringLiteral("xl/workbook.xml")));
    QVERIFY(workbook.contains(QStringLiteral("localSheetId=\"0\">'Tableau 1'!$A:$A,'Tableau 1'!$4:$5</definedName>")));
    QVERIFY(workbook.contains(QStringLiteral("localSheetId=\"2\">'Tableau 2'!$4:$4</definedName>")));
    // The non-medical tables follow each other, each under its own header rows: none is repeated.
    QVERIFY(workbook.contains(QStringLiteral("'Effectifs médicaux'!$4:$5")));
    QVERIFY(!workbook.contains(QStringLiteral("'Effectifs non médicaux'!$")));
}

// Every sheet's label column is as wide as its longest label ("Total des dépenses Soins de
// suite et de réadaptation" on the synthesis sheet), which a cell beside it would cut (a
// table's heading, alone on its row, runs over the empty cells).
void WorkbookTest::labels_read_whole()
{
    const QRegularExpression col(QStringLiteral("<col min=\"1\" max=\"\\d+\" width=\"([0-9.]+)\""));
    const QRegularExpression data_row(QStringLiteral("^A([4-9]|\\d\\d+)$"));
    for (int number = 1; number <= k_sheets.size(); ++number) {
        const QByteArray xml = zip_entry(m_path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(number));
        const QRegularExpressionMatch width = col.match(QString::fromUtf8(xml));
        QVERIFY2(width.hasMatch(), qPrintable(k_sheets.at(number - 1)));
        const QHash<QString, XmlCell> cells = sheet_cells(xml);
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            if (!it->number && data_row.match(it.key()).hasMatch() && cells.contains(QStringLiteral("B") + it.key().mid(1)))
                QVERIFY2(width.captured(1).toDouble() >= it->value.size(),
                         qPrintable(QStringLiteral("%1, %2: %3 in a column %4 wide")
                                        .arg(k_sheets.at(number - 1), it.key(), it->value, width.captured(1))));
    }
}

void WorkbookTest::wide_sheet_printed_across_pages_data()
{
    QTest::addColumn<int>("sub_sections");
    QTest::addColumn<bool>("one_page_wide");
    QTest::newRow("3 columns") << 3 << true;
    QTest::newRow("12 columns") << 12 << true;
    QTest::newRow("13 columns") << 13 << false;
    QTest::newRow("36 columns") << 36 << false;
}

// A table of a label column and sub-section columns of 12 characters (the "SI 1" header and
// its sub-section's name): one page wide while its text prints at 7 points or more, else at
// that size across pages, the label column and the header rows on each, pages going down
// then across.
void WorkbookTest::wide_sheet_printed_across_pages()
{
    QFETCH(int, sub_sections);
    QFETCH(bool, one_page_wide);
    ShownTable table;
    table.sheet_name = QStringLiteral("Large");
    table.title = QStringLiteral("Tableau large");
    ShownBlock block;
    block.header_rows = 2;
    const auto cell = [](const QString& text) {
        ShownCell c;
        c.text = text;
        c.shown = text;
        return c;
    };
    ShownRow sections{cell(QStringLiteral("Dépenses enregistrées au CAA"))};
    ShownRow names{cell(QStringLiteral(" "))};
    ShownRow amounts{cell(QStringLiteral("Groupe 1"))};
    for (int c = 0; c < sub_sections; ++c) {
        sections << cell(QStringLiteral("SI 1"));
        names << cell(QStringLiteral("Sous-sect %1").arg(c, 2));
        ShownCell amount = cell(QStringLiteral("1234"));
        amount.number = 1234;
        amount.kind = CellKind::Whole;
        amounts << amount;
    }
    block.rows = {sections, names, amounts};
    table.blocks << block;
    const QString path = m_ws->path(QStringLiteral("large.xlsx"));
    QCOMPARE(write_workbook_file({streamed(table)}, path), std::nullopt);
    const QString sheet = QString::fromUtf8(zip_entry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString workbook = QString::fromUtf8(zip_entry(path, QStringLiteral("xl/workbook.xml")));
    const QRegularExpressionMatch setup = QRegularExpression(QStringLiteral("<pageSetup [^>]*>")).match(sheet);
    QVERIFY2(setup.hasMatch(), qPrintable(sheet.right(1000)));
    QVERIFY2(setup.captured().contains(QStringLiteral("orientation=\"landscape\"")), qPrintable(setup.captured()));
    // Down, then across: the default order, never "overThenDown".
    QVERIFY2(!setup.captured().contains(QStringLiteral("pageOrder")), qPrintable(setup.captured()));
    if (one_page_wide) {
        QVERIFY(sheet.contains(QStringLiteral("<pageSetUpPr fitToPage=\"1\"/>")));
        QVERIFY2(setup.captured().contains(QStringLiteral("fitToHeight=\"0\""))
                     && !setup.captured().contains(QStringLiteral("scale=")),
                 qPrintable(setup.captured()));
        QVERIFY2(workbook.contains(QStringLiteral(
                     "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Large!$4:$5</definedName>")),
                 qPrintable(workbook));
    } else {
        QVERIFY(!sheet.contains(QStringLiteral("fitToPage")));
        // 64 % of the 11-point default font: 7.04 points.
        QVERIFY2(setup.captured().contains(QStringLiteral("scale=\"64\"")), qPrintable(setup.captured()));
        QVERIFY2(workbook.contains(QStringLiteral(
                     "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Large!$A:$A,Large!$4:$5</definedName>")),
                 qPrintable(workbook));
    }
}

void WorkbookTest::spreadsheet_reads_the_numbers_of_the_csv_files()
{
    if (!test::have_tool(QStringLiteral("soffice")))
        QSKIP("LibreOffice (soffice) is not installed: the workbook is not read back by a spreadsheet program");
    test::Workspace& ws = *m_ws;
    QTemporaryDir out;
    QTemporaryDir profile;
    // Every sheet to its own CSV file: ";" between fields, UTF-8, values as stored.
    test::run_tool(QStringLiteral("soffice"),
                   {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                    QStringLiteral("--convert-to"),
                    QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1,,1033,false,true,false,false,false,-1"),
                    QStringLiteral("--outdir"), out.path(), m_path},
                   180000);
    const auto sheet_lines = [&](const QString& sheet) {
        return csv_lines(
            QDir(out.path()).filePath(QStringLiteral("750000001.2024.tableaux-") + sheet + QStringLiteral(".csv")), false);
    };
    int compared = 0;
    for (const StoredTable& t : stored_tables()) {
        QVERIFY(!write_table_files(ws.state, ws.ui, t, false).isEmpty());
        const QStringList sheet = sheet_lines(t.sheet);
        QVERIFY2(sheet.size() > 3, qPrintable(t.sheet));
        compare_numbers(t.sheet, csv_lines(ws.state.output_path(t.csv_ending()), true), sheet.mid(3), &compared);
    }
    // The staff sheets: their tables one after the other, a heading above each and an empty
    // row between them, where the CSV file has a title line.
    QVERIFY(medical_staff_table(ws.state, ws.ui));
    QVERIFY(nonmedical_staff_tables(ws.state, ws.ui));
    compare_numbers(QStringLiteral("Effectifs médicaux"),
                    csv_lines(ws.state.output_path(QStringLiteral(".tabeffmed.csv")), true),
                    sheet_lines(QStringLiteral("Effectifs médicaux")).mid(3, 8), &compared);
    QStringList nonmedical = sheet_lines(QStringLiteral("Effectifs non médicaux")).mid(3);
    nonmedical.removeIf([](const QString& line) { return QString(line).remove(QLatin1Char(';')).isEmpty(); });
    compare_numbers(QStringLiteral("Effectifs non médicaux"),
                    csv_lines(ws.state.output_path(QStringLiteral(".tabeffnmed.csv")), true), nonmedical, &compared);
    QVERIFY2(compared > 200, qPrintable(QString::number(compared)));
    QVERIFY(ws.ui.shown().isEmpty());
}

// An establishment's name and a stored label holding control characters (an imported
// database): every part of the workbook stays well-formed XML, each character a space.
void WorkbookTest::control_characters_written_as_spaces()
{
    test::Workspace& ws = *m_ws;
    ws.state.libelle_etab = QStringLiteral("Centre\u0001hospitalier\u001fde test");
    ws.db().exec(QStringLiteral("UPDATE tableaux SET valeur = ? WHERE numero = 1 AND ligne = 2 AND colonne = 0"),
                 {QStringLiteral("Groupe\u00071\u0085")});
    QVERIFY(write_workbook(ws.state, ws.ui, false));
    QStringList parts{QStringLiteral("xl/workbook.xml")};
    for (int n = 1; n <= k_sheets.size(); ++n)
        parts << QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
    for (const QString& part : parts) {
        const QByteArray xml = zip_entry(m_path, part);
        QXmlStreamReader r(xml);
        while (!r.atEnd())
            r.readNext();
        QVERIFY2(!r.hasError() && !xml.isEmpty(), qPrintable(part + QLatin1Char(' ') + r.errorString()));
        QVERIFY2(!xml.contains("_x00"), qPrintable(part));
    }
    const QString title = QStringLiteral("750000001 : Centre hospitalier de test - Année : 2024");
    QCOMPARE(sheet(1).value(QStringLiteral("A1")).value, title);
    QCOMPARE(sheet(1).value(QStringLiteral("A6")).value, QStringLiteral("Groupe 1 "));
    QVERIFY(QString::fromUtf8(zip_entry(m_path, QStringLiteral("xl/worksheets/sheet3.xml")))
                .contains(QStringLiteral("<oddHeader>&amp;C") + title + QStringLiteral(" - Tableau 2</oddHeader>")));
}

// Stored labels of an imported database: one as long as a cell holds is kept whole, a longer
// one cut at a whole character with a remark at its end.
void WorkbookTest::label_too_long_for_a_cell_cut_with_a_remark()
{
    test::Workspace& ws = *m_ws;
    const QString longest = QString(32766, QLatin1Char('a')) + QStringLiteral("\U0001D49C");
    const QString longer = QStringLiteral("\U0001D49C").repeated(40000);
    const QString sql = QStringLiteral("UPDATE tableaux SET valeur = ? WHERE numero = 1 AND ligne = ? AND colonne = 0");
    ws.db().exec(sql, {longest, 2});
    ws.db().exec(sql, {longer, 3});
    QVERIFY(write_workbook(ws.state, ws.ui, false));
    const QHash<QString, XmlCell> cells = sheet(1);
    QCOMPARE(cells.value(QStringLiteral("A6")).value, longest);
    const QString cut = cells.value(QStringLiteral("A7")).value;
    const QString remark = QStringLiteral(" […] (texte coupé : 40000 caractères au total)");
    QVERIFY2(cut.endsWith(remark), qPrintable(cut.right(80)));
    QCOMPARE(cut.size() - remark.size(), 2 * (32767 - remark.size()));
    QVERIFY(longer.startsWith(cut.left(cut.size() - remark.size())));
}

// A header holds 255 characters, each "&" written as two: a longer title is cut, not left out.
void WorkbookTest::long_title_cut_in_the_page_header()
{
    test::Workspace& ws = *m_ws;
    ws.state.libelle_etab = QStringLiteral("&").repeated(300);
    QVERIFY(write_workbook(ws.state, ws.ui, false));
    const QString sheet = QString::fromUtf8(zip_entry(m_path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QRegularExpressionMatch header = QRegularExpression(QStringLiteral("<oddHeader>(.*)</oddHeader>")).match(sheet);
    QVERIFY2(header.hasMatch(), qPrintable(sheet.right(1000)));
    QString text = header.captured(1);
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QVERIFY2(text.startsWith(QStringLiteral("&C750000001 : &&&&")) && text.size() <= 255 && text.size() >= 254,
             qPrintable(text));
}

QTEST_MAIN(WorkbookTest)
#include "tst_workbook.moc"
