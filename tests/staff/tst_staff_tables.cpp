/*
 * Runs the medical and non-medical staff table commands directly, without a window. A test fills a
 * fixture with sub-sections, counts and charges, calls a command and judges it by the returned
 * paths, the file contents, the rows left in the database and what the ui recorded. run_table
 * picks the command from a bool, so a rule common to both tables is written once and run for each.
 * Whole layouts are compared with reference files, single cells by their row position. French is
 * the locale unless a test puts its own over it.
 */
#include "staff/staff_tables.h"
#include "staff_fixture.h"
#include "support/other_program.h"
#include "support/reference.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace tolka;
using namespace tolka::test;

namespace {

// An empty optional means that the command stopped early, as after a failed read or an unwritable
// file; a page that cannot be opened still yields the paths.
std::optional<StaffTableFiles> run_table(bool medical, StaffFixture& f)
{
    return medical ? medical_staff_table(f.w.state, f.w.ui) : nonmedical_staff_tables(f.w.state, f.w.ui);
}

// The lines of the CSV file that hold table rows (the title lines hold no ";").
QStringList table_rows(const QStringList& lines)
{
    // Without the titles a row's position is fixed: non-medical rows 0 to 2 are the charges table,
    // 3 to 11 category A, 12 to 20 B and 21 to 29 C et D. The tests below index by these numbers.
    QStringList rows;
    for (const QString& line : lines)
        if (line.contains(QLatin1Char(';')))
            rows << line;
    return rows;
}

void add_cases_for_both_tables()
{
    QTest::addColumn<bool>("medical");
    QTest::newRow("medical") << true;
    QTest::newRow("non-medical") << false;
}

} // namespace

// Each test builds its own StaffFixture; the locale guard is the one thing held between Qt Test's
// calls.
class TestStaffTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each data row as well as before each plain test, so a case never
    // depends on the locale set by the one before it.
    void init() { m_locale.emplace(french()); }
    void cleanup() { m_locale.reset(); }

    void medical_without_rows();
    void nonmedical_without_rows();
    void purge_data() { add_cases_for_both_tables(); }
    void purge();
    void rows_without_subsection_or_charge_data() { add_cases_for_both_tables(); }
    void rows_without_subsection_or_charge();
    void medical_table();
    void medical_totals_data();
    void medical_totals();
    void nonmedical_tables();
    void fte_row_data();
    void fte_row();
    void subsections_sharing_a_label();
    void cells_are_quoted_and_escaped();
    void formula_labels_quoted_in_the_csv_file_only();
    void failed_read_keeps_the_rows_data() { add_cases_for_both_tables(); }
    void failed_read_keeps_the_rows();
    void unwritable_file_data() { add_cases_for_both_tables(); }
    void unwritable_file();
    void stored_values_no_table_can_show_data();
    void stored_values_no_table_can_show();
    void page_that_cannot_be_opened_data() { add_cases_for_both_tables(); }
    void page_that_cannot_be_opened();

private:
    // Optional because the guard must start and end with each test, while the test object lives
    // through all of them.
    std::optional<LocaleGuard> m_locale;
};

void TestStaffTables::medical_without_rows()
{
    StaffFixture f;
    f.add_effmed(f.add_subsection(1, 1, QStringLiteral("Médecine A")), {0, 0, 0, 0, 0});

    const std::optional<StaffTableFiles> files = medical_staff_table(f.w.state, f.w.ui);
    QVERIFY(files);
    QCOMPARE(f.w.count(QStringLiteral("effmed")), 0);
    // The name is spelled out in place of output_path() so that its form, establishment number,
    // year and suffix, is checked as well.
    QCOMPARE(files->csv, QDir(f.w.dir()).filePath(QStringLiteral("750000001.2024.tabeffmed.csv")));
    QCOMPARE(files->html, QDir(f.w.dir()).filePath(QStringLiteral("750000001.2024.tableffmed.htm")));
    QCOMPARE(f.w.ui.opened(), QStringList{files->html});
    QVERIFY(f.w.ui.shown().isEmpty());

    // The label column and the total column only; the totals of the counts are 0.
    TOLKA_COMPARE_REFERENCE(files->csv, QStringLiteral("staff/without-rows.tabeffmed.csv"));
    TOLKA_COMPARE_REFERENCE(files->html, QStringLiteral("staff/without-rows.tableffmed.htm"));
}

void TestStaffTables::nonmedical_without_rows()
{
    StaffFixture f;
    // The second argument is the stored category: 2 comes out in table A, 3 in B and 4 in C et D.
    f.add_effnonmed(f.add_subsection(1, 1, QStringLiteral("Médecine A")), 3, {0, 0, 0, 0, 0, 0});

    const std::optional<StaffTableFiles> files = nonmedical_staff_tables(f.w.state, f.w.ui);
    QVERIFY(files);
    QCOMPARE(f.w.count(QStringLiteral("effnonmed")), 0);
    QCOMPARE(files->csv, QDir(f.w.dir()).filePath(QStringLiteral("750000001.2024.tabeffnmed.csv")));
    QCOMPARE(files->html, QDir(f.w.dir()).filePath(QStringLiteral("750000001.2024.tabeffnmed.htm")));
    QCOMPARE(f.w.ui.opened(), QStringList{files->html});

    // Each table with its label column and its empty last column; every title and heading.
    TOLKA_COMPARE_REFERENCE(files->csv, QStringLiteral("staff/without-rows.tabeffnmed.csv"));
    TOLKA_COMPARE_REFERENCE(files->html, QStringLiteral("staff/without-rows.tabeffnmed.htm"));
}

// Only the current year's all-zero rows go; a row with an empty count stays and shows. The
// previous year's sub-section and its staff row are neither purged nor shown.
void TestStaffTables::purge()
{
    QFETCH(bool, medical);
    StaffFixture f;
    const int zero = f.add_subsection(1, 1, QStringLiteral("Zéro"));
    const int empty = f.add_subsection(1, 2, QStringLiteral("Vide"));
    const int filled = f.add_subsection(1, 3, QStringLiteral("Rempli"));
    const int previous = f.add_subsection(1, 4, QStringLiteral("Année passée"), 2023);
    const QString table = medical ? QStringLiteral("effmed") : QStringLiteral("effnonmed");
    if (medical) {
        f.add_effmed(zero, {0, 0, 0, 0, 0});
        // An invalid QVariant leaves the count empty. Empty is not zero for the purge, so this row
        // stays although its other counts are 0.
        f.add_effmed(empty, {QVariant(), 0, 0, 0, 0});
        // The one non-zero count is the last, so a purge that looked at fewer columns would delete
        // the row.
        f.add_effmed(filled, {0, 0, 0, 0, 0.5});
        f.add_effmed(zero, {0, 0, 0, 0, 0}, 2023);
        f.add_effmed(filled, {1, 1, 1, 1, 1}, 2023);
        f.add_effmed(previous, {1, 1, 1, 1, 1}, 2023);
    } else {
        f.add_effnonmed(zero, 2, {0, 0, 0, 0, 0, 0});
        f.add_effnonmed(empty, 2, {0, 0, 0, 0, 0, QVariant()});
        f.add_effnonmed(filled, 2, {0, 0, 0, 0, 0, 0.5});
        f.add_effnonmed(zero, 2, {0, 0, 0, 0, 0, 0}, 2023);
        f.add_effnonmed(filled, 2, {1, 1, 1, 1, 1, 1}, 2023);
        f.add_effnonmed(previous, 2, {1, 1, 1, 1, 1, 1}, 2023);
    }

    const std::optional<StaffTableFiles> files = run_table(medical, f);
    QVERIFY(files);
    QCOMPARE(f.w.count(table + QStringLiteral(" WHERE annee = 2024 AND numSSI = ?"), {zero}), 0);
    // Vide and Rempli are left for 2024; the three rows of 2023 are untouched, the all-zero one
    // included.
    QCOMPARE(f.w.count(table + QStringLiteral(" WHERE annee = 2024")), 2);
    QCOMPARE(f.w.count(table + QStringLiteral(" WHERE annee = 2023")), 3);

    const QStringList rows = table_rows(file_lines(files->csv));
    // Sub-section labels: the second row of the (first) table.
    QCOMPARE(rows.at(1), medical ? QStringLiteral(" ;Vide;Rempli;Total;") : QStringLiteral(" ;Vide;Rempli;;"));
    if (medical) {
        // The empty count shows as an empty cell, yet the total takes it as 0.
        QCOMPARE(rows.at(2), QStringLiteral("Praticiens Hospitaliers;;0;0;"));
        QCOMPARE(rows.at(6), QStringLiteral("Hospitalo-Universitaires;0;0,5;0,5;"));
    } else {
        // Category A follows the three rows of the charges table.
        QCOMPARE(rows.at(3 + 1), QStringLiteral(" ;Vide;Rempli;;"));
        QCOMPARE(rows.at(3 + 7), QStringLiteral("Emplois Aidés / CES;;0,5;;"));
        // Only the assisted jobs are empty or filled here, and they are not part of this sum, so
        // it reads 0,00 in both columns.
        QCOMPARE(rows.at(3 + 8), QStringLiteral("Total ETP (hors emploi aidés);0,00;0,00;;"));
    }
}

// A staff row whose sub-section or charge row is missing takes no column.
void TestStaffTables::rows_without_subsection_or_charge()
{
    QFETCH(bool, medical);
    StaffFixture f;
    const int kept = f.add_subsection(2, 1, QStringLiteral("Psy"));
    const int without_charge = f.add_subsection(1, 1, QStringLiteral("Sans charge"));
    f.w.db().exec(QStringLiteral("DELETE FROM charge WHERE numSSI = ?"), {without_charge});
    const int without_subsection = f.add_subsection(1, 2, QStringLiteral("Supprimée"));
    f.w.db().exec(QStringLiteral("DELETE FROM SSI WHERE numSSI = ?"), {without_subsection});
    for (int numSSI : {kept, without_charge, without_subsection}) {
        if (medical)
            f.add_effmed(numSSI, {1, 0, 0, 0, 0});
        else
            f.add_effnonmed(numSSI, 2, {1, 0, 0, 0, 0, 0});
    }

    const std::optional<StaffTableFiles> files = run_table(medical, f);
    QVERIFY(files);
    const QStringList rows = table_rows(file_lines(files->csv));
    // Eight medical rows are two header rows, five counts and the charges. A category table has
    // nine: two headers, six counts and the total, and it is written even without columns.
    QCOMPARE(rows.size(), medical ? 8 : 3 + 3 * 9);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Category tables B and C et D have no column.
        const int n = (!medical && r >= 3 + 9) ? 0 : 1;
        // Each cell is followed by a semicolon: the label, n sub-sections and the last column give
        // n + 2.
        QCOMPARE(rows.at(r).count(QLatin1Char(';')), n + 2);
    }
    QCOMPARE(rows.at(0), QStringLiteral(" ;SI 2;;"));
}

void TestStaffTables::medical_table()
{
    StaffFixture f;
    // Created out of display order: the table goes by section, type, then number.
    const int labo = f.add_subsection(4, 1, QStringLiteral("Labo"));
    const int chir = f.add_subsection(1, 2, QStringLiteral("Chir"));
    // Same section and type as the next sub-section, so their number alone decides which comes
    // first, not their labels.
    const int med_b = f.add_subsection(1, 1, QStringLiteral("Méd B"));
    const int med_a = f.add_subsection(1, 1, QStringLiteral("Méd A"));
    f.add_effmed(med_a, {1, 2, 0, 4, 0});
    f.add_effmed(labo, {0.5, 0, 1.25, 0, 3});
    f.add_effmed(chir, {2, 1, 0, 0, 0});
    f.add_effmed(med_b, {3.75, 0, 0, 0, 1});
    f.set_charge(med_b, QStringLiteral("persmed"), 123456.78);
    f.set_charge(chir, QStringLiteral("persmed"), 1000);
    f.set_charge(labo, QStringLiteral("persmed"), -25.5);
    // Another establishment's row is not shown.
    f.w.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                                 "VALUES ('999999999', 2024, ?, 9, 9, 9, 9, 9)"),
                  {chir});

    const std::optional<StaffTableFiles> files = medical_staff_table(f.w.state, f.w.ui);
    QVERIFY(files);
    TOLKA_COMPARE_REFERENCE(files->csv, QStringLiteral("staff/medical.tabeffmed.csv"));
    TOLKA_COMPARE_REFERENCE(files->html, QStringLiteral("staff/medical.tableffmed.htm"));
}

// Each case gives the first count of successive sub-sections and the total expected for them. In
// the first, 12,345678 + 1 = 13,345678 is rounded to seven significant digits, 13,34568.
void TestStaffTables::medical_totals_data()
{
    QTest::addColumn<QVariantList>("counts");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("total");
    // The sums of doubles would read 13,345678 and 8388609,2.
    QTest::newRow("seven significant digits") << QVariantList{12.345678, 1} << french() << QStringLiteral("13,34568");
    // From 8388608 (2 to the power 23) single precision moves in whole steps: adding 0,6 rounds up
    // to 8388609, and adding it again to 8388610. Adding in double precision and rounding at the
    // end would give 8388609.
    QTest::newRow("single-precision steps") << QVariantList{8388608, 0.6, 0.6} << french() << QStringLiteral("8388610");
    QTest::newRow("empty count as zero") << QVariantList{QVariant(), 2.5, 0.25} << french() << QStringLiteral("2,75");
    QTest::newRow("locale separator") << QVariantList{0.5, 0.25} << english() << QStringLiteral("0.75");
}

void TestStaffTables::medical_totals()
{
    QFETCH(QVariantList, counts);
    QFETCH(QLocale, locale);
    QFETCH(QString, total);
    LocaleGuard guard(locale);
    StaffFixture f;
    // One sub-section per count; the 1 in the last count keeps each row out of the purge whatever
    // the case supplies.
    for (qsizetype i = 0; i < counts.size(); ++i)
        f.add_effmed(f.add_subsection(1, 1, QStringLiteral("S%1").arg(i)), {counts.at(i), 0, 0, 0, 1});

    const std::optional<StaffTableFiles> files = medical_staff_table(f.w.state, f.w.ui);
    QVERIFY(files);
    const QStringList ph = file_lines(files->csv).at(2).split(QLatin1Char(';'));
    // A line of two counts splits into five parts: label, two counts, total and the empty part
    // after the last semicolon, so the total is at index 3.
    QCOMPARE(ph.size(), counts.size() + 3);
    QCOMPARE(ph.at(counts.size() + 1), total);
}

void TestStaffTables::nonmedical_tables()
{
    StaffFixture f;
    const int urg = f.add_subsection(1, 4, QStringLiteral("Urgences"));
    const int struc = f.add_subsection(3, 1, QStringLiteral("Direction"));
    f.set_charge(urg, QStringLiteral("persnonmed"), 250000.5);
    f.set_charge(struc, QStringLiteral("persnonmed"), 80000);
    // Urgences in categories A and C et D; the assisted jobs stay out of row 8.
    f.add_effnonmed(urg, 4, {1, 20, 0, 0, 3.5, 2});
    f.add_effnonmed(struc, 2, {4, 0, 0, 0, 0, 0});
    // The total leaves out the sixth count: 0,5 + 10 + 1 + 2 + 0 = 13,5, not 23,5.
    f.add_effnonmed(urg, 2, {0.5, 10, 1, 2, 0, 10});

    const std::optional<StaffTableFiles> files = nonmedical_staff_tables(f.w.state, f.w.ui);
    QVERIFY(files);
    TOLKA_COMPARE_REFERENCE(files->csv, QStringLiteral("staff/nonmedical.tabeffnmed.csv"));
    TOLKA_COMPARE_REFERENCE(files->html, QStringLiteral("staff/nonmedical.tabeffnmed.htm"));
}

void TestStaffTables::fte_row_data()
{
    QTest::addColumn<QVariant>("adm");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << QVariant(1234.5) << french() << QStringLiteral("1 234,50");
    QTest::newRow("below one thousand") << QVariant(999.5) << french() << QStringLiteral("999,50");
    QTest::newRow("millions grouped") << QVariant(1234567) << french() << QStringLiteral("1 234 567,00");
    // 0,125 is exact in binary, so this is a true half: it goes up to 0,13, where rounding to even
    // would give 0,12.
    QTest::newRow("rounded") << QVariant(0.125) << french() << QStringLiteral("0,13");
    // The grouping space does not depend on the locale; only the decimal separator changes.
    QTest::newRow("english separator") << QVariant(1234.5) << english() << QStringLiteral("1 234.50");
    // An empty count makes the whole total empty, not 0,00.
    QTest::newRow("empty count") << QVariant() << french() << QString();
}

void TestStaffTables::fte_row()
{
    QFETCH(QVariant, adm);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    LocaleGuard guard(locale);
    StaffFixture f;
    // Stored as category 3, table B. The other summed counts are 0, so the total is adm itself;
    // the 7 assisted jobs must not turn 1 234,50 into 1 241,50.
    f.add_effnonmed(f.add_subsection(1, 1, QStringLiteral("S")), 3, {adm, 0, 0, 0, 0, 7});

    const std::optional<StaffTableFiles> files = nonmedical_staff_tables(f.w.state, f.w.ui);
    QVERIFY(files);
    // Row 8 of category B: after the charges table and category A.
    const QStringList rows = table_rows(file_lines(files->csv));
    QCOMPARE(rows.at(3 + 9 + 8), QStringLiteral("Total ETP (hors emploi aidés);") + text + QStringLiteral(";;"));
    // The page groups the digits with no-break spaces; the CSV file with plain ones.
    QVERIFY(file_lines(files->html)
                .contains(QStringLiteral("<tr><td>Total ETP (hors emploi aidés)</td><td>")
                          + QString(text).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"))
                          + QStringLiteral("</td><td></td></tr>")));
}

// Two sub-sections of one section with the same label (in two types) and the same charges
// are two columns of the charges table, as in the category tables.
void TestStaffTables::subsections_sharing_a_label()
{
    StaffFixture f;
    // Section, label and charges agree and only the type differs, so a table grouped by label and
    // amount would merge the two.
    const int first = f.add_subsection(4, 1, QStringLiteral("Plateau"));
    const int second = f.add_subsection(4, 2, QStringLiteral("Plateau"));
    f.add_effnonmed(first, 2, {1, 0, 0, 0, 0, 0});
    f.add_effnonmed(second, 2, {2, 0, 0, 0, 0, 0});

    const std::optional<StaffTableFiles> files = nonmedical_staff_tables(f.w.state, f.w.ui);
    QVERIFY(files);
    const QStringList csv = file_lines(files->csv);
    QCOMPARE(csv.at(2), QStringLiteral(" ;Plateau;Plateau;;"));
    QCOMPARE(csv.at(3), QStringLiteral("Total en Euros;0;0;;"));
    QCOMPARE(csv.at(4 + 3), QStringLiteral("Personnels administratifs;1;2;;"));
}

// The page's second header row (the sub-sections), after the first in <thead>.
static QString sub_section_row(const QStringList& page)
{
    // Finds the first table's row. value() gives an empty string for a position past the end, so a
    // page that is too short fails the comparison and not the access.
    return page.value(page.indexOf(QStringLiteral("<thead>")) + 2);
}

void TestStaffTables::cells_are_quoted_and_escaped()
{
    StaffFixture f;
    // The semicolon and the quotes matter to the CSV file, the angle brackets, ampersand and
    // quotes to the page, so one label tests both.
    f.add_effmed(f.add_subsection(1, 1, QStringLiteral("Bloc <A> & \"B\";C")), {1, 0, 0, 0, 0});

    const std::optional<StaffTableFiles> files = medical_staff_table(f.w.state, f.w.ui);
    QVERIFY(files);
    QCOMPARE(file_lines(files->csv).at(1), QStringLiteral(" ;\"Bloc <A> & \"\"B\"\";C\";Total;"));
    QCOMPARE(sub_section_row(file_lines(files->html)),
             QStringLiteral("<tr><td> </td><td>Bloc &lt;A&gt; &amp; &quot;B&quot;;C</td><td>Total</td></tr>"));
}

// Labels that a spreadsheet would evaluate get a "'" in the CSV file, never a number (a
// negative amount stays as it is); the page shows them as typed.
void TestStaffTables::formula_labels_quoted_in_the_csv_file_only()
{
    StaffFixture f;
    const int formula = f.add_subsection(1, 1, QStringLiteral("=1+2"));
    const int minus = f.add_subsection(1, 2, QStringLiteral("-12"));
    f.add_effmed(formula, {1, 0, 0, 0, 0});
    f.add_effmed(minus, {2, 0, 0, 0, 0});
    // Same sub-section, so its column holds both a label and an amount that start with a minus:
    // the label gets the apostrophe, the amount does not.
    f.set_charge(minus, QStringLiteral("persmed"), -25.5);

    const std::optional<StaffTableFiles> files = medical_staff_table(f.w.state, f.w.ui);
    QVERIFY(files);
    const QStringList csv = file_lines(files->csv);
    QCOMPARE(csv.at(1), QStringLiteral(" ;'=1+2;'-12;Total;"));
    QCOMPARE(csv.at(7), QStringLiteral("Total en Euros;0;-25,5;;"));
    QCOMPARE(sub_section_row(file_lines(files->html)),
             QStringLiteral("<tr><td> </td><td>=1+2</td><td>-12</td><td>Total</td></tr>"));
}

// The deletion is undone when the reading fails, and no file is written.
void TestStaffTables::failed_read_keeps_the_rows()
{
    QFETCH(bool, medical);
    StaffFixture f;
    const int numSSI = f.add_subsection(1, 1, QStringLiteral("S"));
    if (medical)
        f.add_effmed(numSSI, {0, 0, 0, 0, 0});
    else
        f.add_effnonmed(numSSI, 2, {0, 0, 0, 0, 0, 0});
    // The read needs this table and fails without it. The all-zero row would otherwise have been
    // purged, so finding it again below shows the rollback.
    f.w.db().exec(QStringLiteral("DROP TABLE charge"));

    QVERIFY(!run_table(medical, f));
    QCOMPARE(f.w.count(medical ? QStringLiteral("effmed") : QStringLiteral("effnonmed")), 1);
    QCOMPARE(f.w.ui.failures(), 1);
    // Depth 0 means that the failed command left no transaction open on the connection.
    QCOMPARE(f.w.db().transaction_depth(), 0);
    QVERIFY(f.w.ui.opened().isEmpty());
    QCOMPARE(QDir(f.w.dir()).entryList({QStringLiteral("*.csv"), QStringLiteral("*.htm")}, QDir::Files), QStringList());
}

// A CSV file that cannot be written stops the command before the page.
void TestStaffTables::unwritable_file()
{
    QFETCH(bool, medical);
    StaffFixture f;
    const QString csv = f.w.state.output_path(medical ? QStringLiteral(".tabeffmed.csv")
                                                      : QStringLiteral(".tabeffnmed.csv"));
    // A directory at the file's path makes opening it for writing fail, whatever rights the user
    // running the tests has.
    QVERIFY(QDir().mkpath(csv));

    QVERIFY(!run_table(medical, f));
    QCOMPARE(f.w.ui.failures(), 1);
    QVERIFY(f.w.ui.last_text().contains(QDir::toNativeSeparators(csv)));
    QVERIFY(f.w.ui.opened().isEmpty());
    QCOMPARE(QDir(f.w.dir()).entryList({QStringLiteral("*.htm")}, QDir::Files), QStringList());
}

// Values written by another tool into the counts or the personnel charges: an infinity, a text,
// or a count whose single-precision total cannot be shown. The command names the sub-section
// and the table's row, purges nothing and writes no file.
void TestStaffTables::stored_values_no_table_can_show_data()
{
    QTest::addColumn<bool>("medical");
    QTest::addColumn<QString>("sql"); // :n stands for the sub-section's number
    // An empty message stands for a case where the command succeeds.
    QTest::addColumn<QString>("message");
    // SQLite reads a literal too large for a double, such as 1e999, as infinity.
    QTest::newRow("medical count infinite") << true << "UPDATE effmed SET ph = 1e999 WHERE numSSI = :n"
                                            << "Montant invalide : Bloc, Praticiens Hospitaliers.";
    // SQLite keeps a text it cannot convert as text, even in a numeric column.
    QTest::newRow("medical count as text") << true << "UPDATE effmed SET nbvac = 'trois' WHERE numSSI = :n"
                                           << "Montant invalide : Bloc, Nbre de Vacations payées.";
    // 1e39 is finite as a double but above the single-precision maximum of about 3,4e38, so it is
    // the total that cannot be shown.
    QTest::newRow("medical total beyond single precision") << true << "UPDATE effmed SET assist = 1e39 WHERE numSSI = :n"
                                                           << "Montant invalide : Bloc, Assistants.";
    QTest::newRow("medical charges infinite") << true << "UPDATE charge SET persmed = -1e999 WHERE numSSI = :n"
                                              << "Montant invalide : Bloc, Total en Euros.";
    QTest::newRow("non-medical count infinite") << false << "UPDATE effnonmed SET adm = 1e999 WHERE numSSI = :n"
                                                << "Montant invalide : Bloc, Personnels administratifs.";
    QTest::newRow("non-medical count as text") << false << "UPDATE effnonmed SET ces = 'n/a' WHERE numSSI = :n"
                                               << "Montant invalide : Bloc, Emplois Aidés / CES.";
    QTest::newRow("non-medical charges as text") << false << "UPDATE charge SET persnonmed = 'x' WHERE numSSI = :n"
                                                 << "Montant invalide : Bloc, Total en Euros.";
    // Nothing adds the non-medical counts in single precision: a large count is shown.
    QTest::newRow("non-medical large count") << false << "UPDATE effnonmed SET sgn = 1e39 WHERE numSSI = :n" << QString();
}

void TestStaffTables::stored_values_no_table_can_show()
{
    QFETCH(bool, medical);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    StaffFixture f;
    const int numSSI = f.add_subsection(1, 1, QStringLiteral("Bloc"));
    // This all-zero row would be purged on success; finding both rows at the end shows that the
    // refusal left the table alone.
    const int zero = f.add_subsection(1, 1, QStringLiteral("Vide"));
    if (medical) {
        f.add_effmed(numSSI, {1, 0, 0, 0, 0});
        f.add_effmed(zero, {0, 0, 0, 0, 0});
    } else {
        f.add_effnonmed(numSSI, 2, {1, 0, 0, 0, 0, 0});
        f.add_effnonmed(zero, 2, {0, 0, 0, 0, 0, 0});
    }
    // The value goes in by the path of the database file, not through the fixture's connection.
    // The result is the error text, empty when the statement ran.
    const QString written = sqlite3_exec(f.w.state.chemin_base,
                                         QString(sql).replace(QStringLiteral(":n"), QString::number(numSSI)) + ';');
    QVERIFY2(written.isEmpty(), qPrintable(written));

    const std::optional<StaffTableFiles> files = run_table(medical, f);
    if (message.isEmpty()) {
        QVERIFY(files);
        QCOMPARE(f.w.ui.texts(), QStringList());
        return;
    }
    QVERIFY(!files);
    QCOMPARE(f.w.ui.texts(), QStringList{message});
    QCOMPARE(f.w.ui.shown().first().icon, Icon::Critical);
    QCOMPARE(f.w.count(medical ? QStringLiteral("effmed") : QStringLiteral("effnonmed")), 2);
    QCOMPARE(f.w.db().transaction_depth(), 0);
    QCOMPARE(QDir(f.w.dir()).entryList({QStringLiteral("*.csv"), QStringLiteral("*.htm")}, QDir::Files), QStringList());
}

// The files stay written; the failure to open the page is reported as the desktop's own.
void TestStaffTables::page_that_cannot_be_opened()
{
    QFETCH(bool, medical);
    StaffFixture f;
    // Makes the next opening fail with this text; the command has written both files by then and
    // still returns their paths.
    f.w.ui.fail_next_open(QStringLiteral("Aucun navigateur."));

    const std::optional<StaffTableFiles> files = run_table(medical, f);
    QVERIFY(files);
    QVERIFY(QFileInfo::exists(files->csv));
    QVERIFY(QFileInfo::exists(files->html));
    QCOMPARE(f.w.ui.shown().size(), 1);
    // Shown as an exclamation under the title Information, unlike a refused value, which is
    // critical.
    QCOMPARE(f.w.ui.shown().first().icon, Icon::Exclamation);
    QCOMPARE(f.w.ui.shown().first().title, QStringLiteral("Information"));
    QVERIFY(f.w.ui.last_text().startsWith(QStringLiteral("Erreur n°")));
}

// No widget is created here, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestStaffTables)
#include "tst_staff_tables.moc"
