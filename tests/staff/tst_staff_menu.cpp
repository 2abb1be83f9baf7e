/*
 * Triggers the main window's two staff actions and checks the CSV file and the page they write,
 * what the user interface recorded and which database rows remain. One test starts from all-zero
 * rows and looks at the side effects; the other first types counts into the staff counts window
 * and then compares the files in full. Expected tables are written as CSV lines, from which
 * html_rows and page_head build the matching page. The windows share the fixture's state and ui,
 * so their messages and opened pages end up in one record.
 */
#include "app/main_window.h"
#include "core/page_writer.h"
#include "entry/staff_counts.h"
#include "entry/staff_counts_window.h"
#include "staff_fixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace tolka;
using namespace tolka::test;

// The two menu items run their commands with the main window's user interface and open no
// window of their own.
class TestStaffMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs a slot once per row of the slot named like it with _data added, so the two
    // names must stay in step.
    void item_writes_and_opens_the_page_data();
    void item_writes_and_opens_the_page();
    void counts_typed_in_the_staff_window_data();
    void counts_typed_in_the_staff_window();
};

namespace {

// Opens the staff counts window on a sub-section as the charges window does (rows created
// first), types `texts` (control name, text) for each category position in turn and presses
// OK each time.
void type_staff_counts(StaffFixture& f, int numSSI, int numSI, const QString& subtitle,
                       const QList<QList<std::pair<const char*, QString>>>& per_category)
{
    ensure_staff_rows(f.w.db(), SubsectionKey{f.w.state.finess_courant, f.w.state.annee_courante, numSSI});
    // The window is never shown; setText and click work on hidden widgets. It gets the fixture's
    // ui, so a message it raised there would fail the caller's check that shown() is empty.
    StaffCountsWindow window(f.w.state, f.w.ui, numSSI, numSI, subtitle);
    auto* choix = window.findChild<QComboBox*>(QStringLiteral("cmbChoix"));
    // The position in the list is the index in the combo box: 0 is A, 1 is B, 2 is C et D. An
    // empty list still selects its category and presses OK; a shorter list leaves the later
    // categories unselected.
    for (qsizetype k = 0; k < per_category.size(); ++k) {
        choix->setCurrentIndex(int(k));
        for (const auto& [name, text] : per_category.at(k))
            window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
        window.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    }
}

// The expected file as bytes: Windows-1252, CR LF after every line.
QByteArray file_bytes(const QStringList& lines)
{
    return encode_windows1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QByteArray read_bytes(const QString& path)
{
    // Opened without the Text flag, so CR LF reaches the comparison untouched. A file that cannot
    // be opened gives an empty array, which never equals file_bytes, since that ends in CR LF at
    // least.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The page rows of CSV lines whose cells hold no ";".
// The page's rows of these CSV lines: a number grouped by a space there is grouped by a
// no-break space in the page.
QStringList html_rows(const QStringList& csv_lines)
{
    QStringList rows;
    for (const QString& line : csv_lines) {
        QStringList cells = line.split(QLatin1Char(';'));
        // The closing semicolon yields one empty item too many: " ;SI 1;;" splits into a space, SI
        // 1 and two empty items, and dropping one leaves the three cells of the row.
        cells.removeLast();
        // Only a cell that starts with a digit is taken for a number: 1 234,50 gets its no-break
        // space, while the label SI 1 keeps the plain one.
        for (QString& cell : cells)
            if (cell.size() > 1 && cell.at(0).isDigit())
                cell.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        rows << QStringLiteral("<tr><td>") + cells.join(QStringLiteral("</td><td>")) + QStringLiteral("</td></tr>");
    }
    // The two header rows (sections, sub-sections) repeat on every printed sheet.
    rows.insert(std::min<qsizetype>(2, rows.size()), QStringLiteral("</thead>"));
    // Comes after the insertion at index 2, because prepending moves the rows down by one; the
    // other way round the head would close after the first header row.
    rows.prepend(QStringLiteral("<thead>"));
    return rows;
}

QStringList page_head(const QString& title)
{
    return QStringList{QStringLiteral("<!DOCTYPE html>"),
                       QStringLiteral("<html> <head><meta charset=\"windows-1252\"><title>") + title
                           + QStringLiteral("</title>")}
           + print_style()
           + QStringList{
               QStringLiteral("<h1>750000001 : Centre hospitalier de test - Année : 2024</h1>"),
               QStringLiteral("<h2>") + title + QStringLiteral("</h2><p>"),
               QStringLiteral("<body><table border=\"1\" cellpadding=\"4\">"),
           };
}

} // namespace

void TestStaffMenu::item_writes_and_opens_the_page_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("html");
    // Both names are spelled out because the page's name cannot be derived from the CSV file's:
    // tabeffmed goes with tableffmed, but tabeffnmed with tabeffnmed.
    QTest::newRow("medical") << QStringLiteral("mnueffmed") << QStringLiteral(".tabeffmed.csv")
                             << QStringLiteral(".tableffmed.htm");
    QTest::newRow("non-medical") << QStringLiteral("mnueffnmed") << QStringLiteral(".tabeffnmed.csv")
                                 << QStringLiteral(".tabeffnmed.htm");
}

void TestStaffMenu::item_writes_and_opens_the_page()
{
    QFETCH(QString, item);
    QFETCH(QString, csv);
    QFETCH(QString, html);
    LocaleGuard locale(french());
    StaffFixture f;
    const int numSSI = f.add_subsection(1, 1, QStringLiteral("Médecine A"));
    f.add_effmed(numSSI, {0, 0, 0, 0, 0});
    f.add_effnonmed(numSSI, 2, {0, 0, 0, 0, 0, 0});

    MainWindow window(f.w.state, f.w.ui);
    QAction* action = window.item(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    // Taken once the main window exists, so that one is counted before and after; a window the
    // command left open would raise the second number.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    action->trigger();

    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(QFileInfo::exists(f.w.state.output_path(csv)));
    QCOMPARE(f.w.ui.opened(), QStringList{f.w.state.output_path(html)});
    QVERIFY(f.w.ui.shown().isEmpty());
    // The purge ran on the main window's database.
    QCOMPARE(f.w.count(item == QLatin1String("mnueffmed") ? QStringLiteral("effmed") : QStringLiteral("effnonmed")), 0);
}

void TestStaffMenu::counts_typed_in_the_staff_window_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("french") << french();
    QTest::newRow("english") << english();
}

// Counts typed in the staff counts window, category by category, come out in their own row
// and column of both staff files; the window's field order differs from the tables' rows.
void TestStaffMenu::counts_typed_in_the_staff_window()
{
    QFETCH(QLocale, locale);
    LocaleGuard guard(locale);
    // Every number below is written with "," and read in the locale's form.
    const auto n = [&](QString text) { return text.replace(QLatin1Char(','), locale.decimalPoint()); };
    const auto in_locale = [&](QStringList lines) {
        for (QString& line : lines)
            line = n(line);
        return lines;
    };
    StaffFixture f;
    const int med = f.add_subsection(1, 1, QStringLiteral("Médecine"));
    const int linge = f.add_subsection(5, 1, QStringLiteral("Blanchisserie"));
    f.set_charge(med, QStringLiteral("persmed"), 1500.25);
    f.set_charge(med, QStringLiteral("persnonmed"), 80000);
    // This sub-section has no medical count, so the 99 must not show up: its column leaves the
    // medical table together with its row.
    f.set_charge(linge, QStringLiteral("persmed"), 99);
    f.set_charge(linge, QStringLiteral("persnonmed"), 12345.5);
    // Médecine: medical counts, categories A and C et D (B left at zero).
    type_staff_counts(f, med, 1, QStringLiteral("SI 1 - Activités cliniques MCO - Médecine"),
                      {{{"Txtph", n("2,5")},
                        {"TxtHu", n("1")},
                        {"Txtint", n("3")},
                        {"Txtass", n("0,5")},
                        {"Txtnbvac", n("12")},
                        {"Txtadm", n("1")},
                        {"Txtsgn", n("10")}},
                       {},
                       {{"Txtsgn", n("4,25")}, {"Txtouvr", n("2")}}});
    // Blanchisserie: no medical staff (its row goes), category B with assisted jobs.
    type_staff_counts(f, linge, 5, QStringLiteral("SI 5 - Logistique - Blanchisserie"),
                      {{}, {{"Txtadm", n("234,5")}, {"Txtouvr", n("1000")}, {"Txtces", n("3")}}});

    MainWindow window(f.w.state, f.w.ui);
    window.item(QStringLiteral("mnueffmed"))->trigger();
    window.item(QStringLiteral("mnueffnmed"))->trigger();
    QVERIFY(f.w.ui.shown().isEmpty());

    // The counts 2,5, 3, 0,5, 12 and 1 all differ, so two swapped fields would show.
    const QStringList medical = in_locale({
        QStringLiteral(" ;SI 1;;"),
        QStringLiteral(" ;Médecine;Total;"),
        QStringLiteral("Praticiens Hospitaliers;2,5;2,5;"),
        QStringLiteral("Internes et Etudiants;3;3;"),
        QStringLiteral("Assistants;0,5;0,5;"),
        QStringLiteral("Nbre de Vacations payées;12;12;"),
        QStringLiteral("Hospitalo-Universitaires;1;1;"),
        QStringLiteral("Total en Euros;1500,25;;"),
    });
    // Comparing lines first names the line that differs; the byte comparison after it adds the
    // encoding and the line ends.
    QCOMPARE(file_lines(f.w.state.output_path(QStringLiteral(".tabeffmed.csv"))), medical);
    QCOMPARE(read_bytes(f.w.state.output_path(QStringLiteral(".tabeffmed.csv"))), file_bytes(medical));
    const QStringList medical_page = page_head(QStringLiteral("Tableau Effectifs médicaux")) + html_rows(medical)
                                     + QStringList{QStringLiteral("</table></body></html>")};
    QCOMPARE(file_lines(f.w.state.output_path(QStringLiteral(".tableffmed.htm"))), medical_page);
    QCOMPARE(read_bytes(f.w.state.output_path(QStringLiteral(".tableffmed.htm"))), file_bytes(medical_page));

    // The charges table has a column for a sub-section with a row left in some category. Médecine
    // stands there once although it has counts in both A and C et D.
    const QStringList charges = in_locale({
        QStringLiteral(" ;SI 1;SI 5;;"),
        QStringLiteral(" ;Médecine;Blanchisserie;;"),
        QStringLiteral("Total en Euros;80000;12345,5;;"),
    });
    // A category's table holds only the sub-sections with a row left in it. The last row adds the
    // first five counts to two decimals: 234,5 + 1000 = 1 234,50 for Blanchisserie, without its 3
    // assisted jobs.
    const QList<QStringList> categories = {
        in_locale({
            QStringLiteral(" ;SI 1;;"),
            QStringLiteral(" ;Médecine;;"),
            QStringLiteral("Personnels administratifs;1;;"),
            QStringLiteral("Personnels soignants;10;;"),
            QStringLiteral("Personnels de rééducation;0;;"),
            QStringLiteral("Personnels médico-technique;0;;"),
            QStringLiteral("Personnels ouvriers et techniques;0;;"),
            QStringLiteral("Emplois Aidés / CES;0;;"),
            QStringLiteral("Total ETP (hors emploi aidés);11,00;;"),
        }),
        in_locale({
            QStringLiteral(" ;SI 5;;"),
            QStringLiteral(" ;Blanchisserie;;"),
            QStringLiteral("Personnels administratifs;234,5;;"),
            QStringLiteral("Personnels soignants;0;;"),
            QStringLiteral("Personnels de rééducation;0;;"),
            QStringLiteral("Personnels médico-technique;0;;"),
            QStringLiteral("Personnels ouvriers et techniques;1000;;"),
            QStringLiteral("Emplois Aidés / CES;3;;"),
            QStringLiteral("Total ETP (hors emploi aidés);1 234,50;;"),
        }),
        in_locale({
            QStringLiteral(" ;SI 1;;"),
            QStringLiteral(" ;Médecine;;"),
            QStringLiteral("Personnels administratifs;0;;"),
            QStringLiteral("Personnels soignants;4,25;;"),
            QStringLiteral("Personnels de rééducation;0;;"),
            QStringLiteral("Personnels médico-technique;0;;"),
            QStringLiteral("Personnels ouvriers et techniques;2;;"),
            QStringLiteral("Emplois Aidés / CES;0;;"),
            QStringLiteral("Total ETP (hors emploi aidés);6,25;;"),
        }),
    };
    const QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C et D")};
    QStringList csv = QStringList{QStringLiteral("Charges de personnels non médicaux ")} + charges;
    QStringList page = page_head(QStringLiteral("Charges de personnels non médicaux")) + html_rows(charges);
    for (qsizetype c = 0; c < categories.size(); ++c) {
        csv << QStringLiteral("Personnels non médicaux - Catégorie ") + letters.at(c) << categories.at(c);
        // Each category first closes the table before it, the charges table in the case of A; the
        // last table is closed after the loop.
        page << QStringLiteral("</table><p><hr><h2>Tableau Effectifs non médicaux Catégorie ") + letters.at(c)
                    + QStringLiteral("</h2><p>")
             << QStringLiteral("<table border=1>") << html_rows(categories.at(c));
    }
    page << QStringLiteral("</table></body></html>");
    QCOMPARE(file_lines(f.w.state.output_path(QStringLiteral(".tabeffnmed.csv"))), csv);
    QCOMPARE(read_bytes(f.w.state.output_path(QStringLiteral(".tabeffnmed.csv"))), file_bytes(csv));
    QCOMPARE(file_lines(f.w.state.output_path(QStringLiteral(".tabeffnmed.htm"))), page);
    QCOMPARE(read_bytes(f.w.state.output_path(QStringLiteral(".tabeffnmed.htm"))), file_bytes(page));
    // The all-zero rows went: Blanchisserie's medical row, the empty categories' rows.
    QCOMPARE(f.w.count(QStringLiteral("effmed")), 1);
    QCOMPARE(f.w.count(QStringLiteral("effnonmed")), 3);
}

// The windows are widgets and need a QApplication, which this main creates.
QTEST_MAIN(TestStaffMenu)
#include "tst_staff_menu.moc"
