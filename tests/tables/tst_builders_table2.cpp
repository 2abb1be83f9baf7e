#include "builder_fixture.h"

#include "core/user_interface.h"
#include "data/database.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

namespace {

const QString k_tab2001 = QStringLiteral("Erreur TAB2001 - Pb lors de la realisation des tableaux");
const QString k_tab2002 = QStringLiteral("Erreur TAB2002 - Pb lors de la realisation des tableaux");
const QString k_synthesis_problem = QStringLiteral("Pb lors de la constitution des tableaux de synthèse ...");

// The texts of every stored cell, row by row, for a table that stopped half-way.
Grid stored_rows(BuilderFixture& f, qint16 numero)
{
    QString problem;
    Grid rows;
    for (const QMap<int, QString>& row : f.cells(numero, &problem))
        rows << row.values();
    if (!problem.isEmpty())
        rows << QStringList{problem};
    return rows;
}

} // namespace

class TestTable2 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void step_down_data();
    void step_down();
    void order_of_operations();
    void no_unit_cost_data();
    void no_unit_cost();
    void no_distributing_sub_section();
    void no_receiving_sub_section();
    void block_total_zero();
    void columns_follow_table1b_not_labels();
    void twice_charged_sub_section_takes_its_first_column();
    void sub_section_missing_from_table1b_data();
    void sub_section_missing_from_table1b();
    void stopped_on_a_row_labelled_total_data();
    void stopped_on_a_row_labelled_total();
    void table1b_column_incomplete_data();
    void table1b_column_incomplete();
};

void TestTable2::step_down_data()
{
    locale_rows();
}

// Net charges and medical logistics from Table 1B, work units at their unit cost (section 4
// from its charges, section 6 from Table 1B), general logistics spread by sub-total, the
// structure column, and the "Total" corner B + G + T.
void TestTable2::step_down()
{
    QFETCH(QLocale, locale);
    LocaleGuard guard(locale);
    BuilderFixture f;
    const int hemo = f.add(6, 1, QStringLiteral("Hémodialyse"), {{"groupe1", 200}, {"nbuo", 10}});
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 1000}, {"groupe2", 300}});
    const int psy = f.add(2, 1, QStringLiteral("Psychiatrie"), {{"groupe1", 500}, {"groupe2", 100}});
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"), {{"groupe1", 400}, {"groupe3", 100}, {"nbuo", 50}});
    f.add(5, 2, QStringLiteral("Logistique Médicale"), {{"groupe1", 1000}});
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", 600}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", 250}, {"recsubs", -50}});
    f.distribute(labo, medecine, 30);
    f.distribute(labo, psy, 20);
    f.distribute(hemo, medecine, 4);
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(grid, f, Table2);
    const Grid expected = localised({
        {"", "Médecine", "Psychiatrie", "Sous total", "Structure", "Total"},
        {"Charges nettes", "1300", "600", "1900", "200", "2100"},
        {"Logistique Médicale", "750", "250", "1000", "0", "1000"},
        {"Laboratoires", "300", "200", "500", "0", "500"},
        {"Hémodialyse", "80", "0", "80", "0", "80"},
        {"Sous total", "2430", "1050", "3480", "200", "3680"},
        {"Logistique générale", "418,965517241379", "181,034482758621", "600", "0", "600"},
        {"Total", "2848,96551724138", "1231,03448275862", "4080", "200", "4280"},
    });
    COMPARE_GRID(grid, expected);
}

// A unit cost is divided before it is multiplied by the work units; the sums add the texts
// stored, read back; general logistics is formed as G x sub-total / block total; the totals
// add the stored sub-totals and shares. Each other order changes a digit of this table. The
// unit cost, general logistics and the structure count all six amounts of their rows.
void TestTable2::order_of_operations()
{
    BuilderFixture f;
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 490}});
    const int psy = f.add(2, 1, QStringLiteral("Psychiatrie"), {{"groupe2", 260}});
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"),
                           {{"groupe1", 300},
                            {"groupe2", 10},
                            {"groupe3", 5},
                            {"groupe4", 10},
                            {"credexc", -2},
                            {"recsubs", -3},
                            {"nbuo", 13}});
    f.add(5, 1, QStringLiteral("Logistique générale"),
          {{"groupe1", 100}, {"groupe2", 20}, {"groupe3", 10}, {"groupe4", 15}, {"credexc", -2}, {"recsubs", -3}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", 4}, {"groupe2", 3}});
    f.add(3, 1, QStringLiteral("Direction"), {{"groupe3", 2}, {"groupe4", 3}, {"credexc", -1}, {"recsubs", -1}});
    f.distribute(labo, medecine, 1);
    f.distribute(labo, psy, 3);
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(grid, f, Table2);
    const Grid expected = localised({
        {"", "Médecine", "Psychiatrie", "Sous total", "Structure", "Total"},
        {"Charges nettes", "490", "260", "750", "10", "760"},
        {"Logistique Médicale", "0", "0", "0", "0", "0"},
        {"Laboratoires", "24,6153846153846", "73,8461538461539", "98,4615384615385", "0", "98,4615384615385"},
        {"Sous total", "514,615384615385", "333,846153846154", "848,461538461539", "10", "858,461538461539"},
        {"Logistique générale", "84,9138712601994", "55,0861287398005", "140", "0", "140"},
        {"Total", "599,529255875584", "388,932282585954", "988,461538461539", "10", "998,461538461539"},
    });
    COMPARE_GRID(grid, expected);
}

void TestTable2::no_unit_cost_data()
{
    QTest::addColumn<bool>("charge_row");
    QTest::addColumn<QVariantMap>("amounts");
    QTest::newRow("no charge row") << false << QVariantMap();
    QTest::newRow("an amount missing") << true << QVariantMap({{"groupe1", 90}, {"groupe3", QVariant()}, {"nbuo", 3}});
}

// A section 4 sub-section whose unit cost is not a number costs 0 in every column of its row.
void TestTable2::no_unit_cost()
{
    QFETCH(bool, charge_row);
    QFETCH(QVariantMap, amounts);
    BuilderFixture f;
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"), amounts);
    if (!charge_row)
        f.remove_charge(labo);
    f.distribute(labo, medecine, 5);
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(grid, f, Table2);
    QCOMPARE(grid.at(3), QStringList({"Laboratoires", "0", "0", "0", "0"}));
    QCOMPARE(grid.last(), QStringList({"Total", "100", "100", "0", "100"}));
}

// R = 2: headers, net charges, medical logistics, "Sous total", general logistics, "Total".
void TestTable2::no_distributing_sub_section()
{
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 100}, {"groupe2", 100}});
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", 50}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", 30}});
    f.run();
    READ_GRID(grid, f, Table2);
    const Grid expected = {
        {"", "Médecine", "Sous total", "Structure", "Total"}, {"Charges nettes", "200", "200", "30", "230"},
        {"Logistique Médicale", "0", "0", "0", "0"},          {"Sous total", "200", "200", "30", "230"},
        {"Logistique générale", "50", "50", "0", "50"},       {"Total", "250", "250", "30", "280"},
    };
    COMPARE_GRID(grid, expected);
}

// C = 0: columns "Sous total", "Structure" and "Total"; the block total is 0 and general
// logistics stays in the "Sous total" column.
void TestTable2::no_receiving_sub_section()
{
    BuilderFixture f;
    f.add(6, 1, QStringLiteral("Hémodialyse"), {{"groupe4", 10}});
    f.add(4, 1, QStringLiteral("Laboratoires"), {{"groupe1", 70}, {"nbuo", 7}});
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", 40}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", 30}});
    f.run();
    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(grid, f, Table2);
    const Grid expected = {
        {"", "Sous total", "Structure", "Total"}, {"Charges nettes", "0", "30", "30"},
        {"Logistique Médicale", "0", "0", "0"},   {"Laboratoires", "0", "0", "0"},
        {"Hémodialyse", "0", "0", "0"},           {"Sous total", "0", "30", "30"},
        {"Logistique générale", "40", "0", "40"}, {"Total", "40", "30", "30"},
    };
    COMPARE_GRID(grid, expected);
}

// A block total of 0 leaves general logistics in its "Sous total" cell only; a section 4
// sub-section without work units costs 0 in every column.
void TestTable2::block_total_zero()
{
    BuilderFixture f;
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}, {"credexc", -100}});
    f.add(2, 1, QStringLiteral("Psychiatrie"), {{"groupe2", 50}, {"recsubs", -50}});
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"), {{"groupe1", 90}});
    f.distribute(labo, medecine, 5);
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", 75}});
    f.run();
    READ_GRID(grid, f, Table2);
    const Grid expected = {
        {"", "Médecine", "Psychiatrie", "Sous total", "Structure", "Total"},
        {"Charges nettes", "0", "0", "0", "0", "0"},
        {"Logistique Médicale", "0", "0", "0", "0", "0"},
        {"Laboratoires", "0", "0", "0", "0", "0"},
        {"Sous total", "0", "0", "0", "0", "0"},
        {"Logistique générale", "0", "0", "75", "0", "75"},
        {"Total", "0", "0", "75", "0", "0"},
    };
    COMPARE_GRID(grid, expected);
}

// Two receiving sub-sections with the same label, one labelled "Total" and one labelled like
// a section: each takes the figures of its own column of Table 1B.
void TestTable2::columns_follow_table1b_not_labels()
{
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 1000}, {"groupe2", 100}});
    const int second = f.add(1, 2, QStringLiteral("Médecine"), {{"groupe1", 2000}, {"groupe2", 300}});
    f.add(2, 1, QStringLiteral("Total"), {{"groupe1", 50}});
    f.add(2, 2, QStringLiteral("SI 6"), {{"groupe1", 7}});
    const int si1 = f.add(6, 1, QStringLiteral("SI 1"), {{"groupe1", 100}, {"groupe4", 100}, {"nbuo", 10}});
    f.add(5, 2, QStringLiteral("Logistique Médicale"), {{"groupe1", 500}});
    f.distribute(si1, second, 2);
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(grid, f, Table2);
    QCOMPARE(grid.at(0), QStringList({"", "Médecine", "Médecine", "Total", "SI 6", "Sous total", "Structure", "Total"}));
    QCOMPARE(grid.at(1).mid(0, 5), QStringList({"Charges nettes", "1100", "2300", "50", "7"}));
    QCOMPARE(grid.at(2).mid(0, 5), QStringList({"Logistique Médicale", "100", "300", "0", "0"}));
    QCOMPARE(grid.at(3).mid(0, 5), QStringList({"SI 1", "0", "60", "0", "0"}));
}

// A sub-section with two charge rows has two columns in Table 1B: Table 2 takes the first,
// as every builder takes the first charge row of a sub-section.
void TestTable2::twice_charged_sub_section_takes_its_first_column()
{
    BuilderFixture f;
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 1000}, {"groupe2", 100}});
    f.ws.db().exec(QStringLiteral("INSERT INTO charge (finess, annee, numSI, numSSI, groupe1, groupe2, groupe3, groupe4, "
                                  "credexc, recsubs, nbuo, UO) VALUES (?, ?, 1, ?, 5000, 300, 0, 0, 0, 0, 0, ' ')"),
                   {f.ws.state.finess_courant, f.ws.state.annee_courante, medecine});
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(table1b, f, Table1B);
    QCOMPARE(table1b.at(7), QStringList({"Total Charges nettes", "1100", "5300", "-"}));
    READ_GRID(grid, f, Table2);
    QCOMPARE(grid.at(0), QStringList({"", "Médecine", "Sous total", "Structure", "Total"}));
    QCOMPARE(grid.at(1), QStringList({"Charges nettes", "1100", "1100", "0", "1100"}));
}

void TestTable2::sub_section_missing_from_table1b_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<Grid>("written");
    QTest::newRow("receiving sub-section")
        << 1 << Grid({{"", "Médecine"}, {"Charges nettes", "100"}, {"Logistique Médicale", "0"}});
    QTest::newRow("section 6 sub-section") << 6
                                           << Grid({{"", "Médecine", "Psychiatrie"},
                                                    {"Charges nettes", "100", "0"},
                                                    {"Logistique Médicale", "0", "0"},
                                                    {"Laboratoires", "0", "0"},
                                                    {"Sans charges"}});
}

// A sub-section that has no column in Table 1B (no charge row): TAB2001 after the cells
// before it; the synthesis then finds no totals and says so, writing nothing.
void TestTable2::sub_section_missing_from_table1b()
{
    QFETCH(int, section);
    QFETCH(Grid, written);
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    f.remove_charge(f.add(section, 2, QStringLiteral("Sans charges")));
    f.add(2, 1, QStringLiteral("Psychiatrie"));
    f.add(4, 1, QStringLiteral("Laboratoires"));
    f.run();

    QCOMPARE(f.ws.ui.texts(), QStringList({k_tab2001, k_synthesis_problem}));
    QCOMPARE(f.ws.ui.shown().at(0).icon, Icon::Critical);
    QCOMPARE(f.ws.ui.shown().at(1).icon, Icon::Critical);
    COMPARE_GRID(stored_rows(f, Table2), written);
    QCOMPARE(f.cell_count(TableSynthese), 0);
    QCOMPARE(f.cell_count(TableFinal), 0);
}

void TestTable2::stopped_on_a_row_labelled_total_data()
{
    QTest::addColumn<bool>("receiving");
    QTest::newRow("no receiving sub-section") << false;
    QTest::newRow("one receiving sub-section") << true;
}

// Table 2 stops on a section 6 sub-section labelled "Total": its last stored row then reads
// like a "Total" row, yet the synthesis must see that the table is incomplete.
void TestTable2::stopped_on_a_row_labelled_total()
{
    QFETCH(bool, receiving);
    BuilderFixture f;
    if (receiving)
        f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    f.remove_charge(f.add(6, 1, QStringLiteral("Total")));
    f.run();

    QCOMPARE(f.ws.ui.texts(), QStringList({k_tab2001, k_synthesis_problem}));
    QCOMPARE(f.cell_count(TableSynthese), 0);
    QCOMPARE(f.cell_count(TableFinal), 0);
}

void TestTable2::table1b_column_incomplete_data()
{
    QTest::addColumn<int>("ligne");
    QTest::addColumn<int>("colonne");
    QTest::addColumn<Grid>("written");
    QTest::newRow("net charges of a receiving sub-section")
        << 7 << 1 << Grid({{""}, {"Charges nettes"}, {"Logistique Médicale"}});
    QTest::newRow("work-unit cost of a section 6 sub-section")
        << 10 << 2 << Grid({{"", "Médecine"}, {"Charges nettes", "100"}, {"Logistique Médicale", "0"}, {"Hémodialyse"}});
}

// The column of Table 1B lacks a row that Table 2 reads: TAB2002.
void TestTable2::table1b_column_incomplete()
{
    QFETCH(int, ligne);
    QFETCH(int, colonne);
    QFETCH(Grid, written);
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    f.add(6, 1, QStringLiteral("Hémodialyse"), {{"nbuo", 5}});
    f.call(calcul_tableau1b);
    f.ws.db().exec(QStringLiteral("DELETE FROM tableaux WHERE numero = ? AND ligne = ? AND colonne = ?"),
                   {static_cast<int>(Table1B), ligne, colonne});
    f.call(calcul_tableau2);

    QCOMPARE(f.ws.ui.texts(), QStringList({k_tab2002}));
    QCOMPARE(f.ws.ui.shown().first().icon, Icon::Critical);
    COMPARE_GRID(stored_rows(f, Table2), written);
}

QTEST_GUILESS_MAIN(TestTable2)
#include "tst_builders_table2.moc"
