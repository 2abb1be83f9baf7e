#include "builder_fixture.h"

#include "core/user_interface.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

class TestTable1B : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shares_data();
    void shares();
    void products_in_written_order();
    void no_medical_logistics_data();
    void no_medical_logistics();
    void keys_all_zero_stop_the_run();
    void no_receiving_sub_section();
};

void TestTable1B::shares_data()
{
    locale_rows();
}

// Keys 300 and 100 share L = 1000 as 750 and 250; group 4 counts in the key of section 6
// only; the raised cost of a work unit in section 6.
void TestTable1B::shares()
{
    QFETCH(QLocale, locale);
    LocaleGuard guard(locale);
    BuilderFixture f;
    f.add(6, 1, QStringLiteral("Hémodialyse"), {{"groupe1", 50}, {"groupe4", 100}, {"nbuo", 3}});
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 200.5}, {"groupe2", 300}});
    f.add(1, 2, QStringLiteral("Chirurgie"), {{"groupe4", 50}});
    f.add(5, 2, QStringLiteral("Logistique Médicale"), {{"groupe1", 900}, {"groupe3", 150}, {"recsubs", -50}});
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", 999}});
    f.add(4, 1, QStringLiteral("Laboratoires"), {{"groupe2", 500}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe2", 77}});
    const Next next = f.call(calcul_tableau1b);

    READ_GRID(grid, f, Table1B);
    const Grid expected = localised({
        {" ", "SI 1", "SI 1", "SI 6", ""},
        {" ", "Médecine", "Chirurgie", "Hémodialyse", "Total"},
        {"Groupe 2", "300", "0", "0", "-"},
        {"Groupe 4", "-", "-", "100", "-"},
        {"Total ", "300", "0", "100", "-"},
        {"%", "75", "0", "25", "-"},
        {"Montant imputé", "750", "0", "250", "1000"},
        {"Total Charges nettes", "500,5", "50", "150", "-"},
        {"Charges nettes majorées", "1250,5", "50", "400", "-"},
        {"Nbre d'UO", "-", "-", "3", "-"},
        {"Coût majoré de l'UO", "-", "-", "133,333333333333", "-"},
    });
    COMPARE_GRID(grid, expected);
    QVERIFY(f.ws.ui.shown().isEmpty());
    QCOMPARE(next, Next::Continue);
}

// The products are formed before their division (K x 100 / sum of keys, K x L / sum of keys)
// and the raised cost of a work unit divides the raised net charges as computed, not as
// written: with keys 38 and 35 and L = 900, any other order changes a digit of column 2.
// L and the net charges count all six amounts.
void TestTable1B::products_in_written_order()
{
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 38}});
    f.add(
        6, 1, QStringLiteral("Hémodialyse"),
        {{"groupe1", 4}, {"groupe2", 20}, {"groupe3", 1}, {"groupe4", 15}, {"credexc", -1}, {"recsubs", -2}, {"nbuo", 10}});
    f.add(5, 2, QStringLiteral("Logistique Médicale"),
          {{"groupe1", 800}, {"groupe2", 50}, {"groupe3", 30}, {"groupe4", 25}, {"credexc", -2}, {"recsubs", -3}});
    f.call(calcul_tableau1b);

    READ_GRID(grid, f, Table1B);
    const Grid expected = localised({
        {" ", "SI 1", "SI 6", ""},
        {" ", "Médecine", "Hémodialyse", "Total"},
        {"Groupe 2", "38", "20", "-"},
        {"Groupe 4", "-", "15", "-"},
        {"Total ", "38", "35", "-"},
        {"%", "52,0547945205479", "47,9452054794521", "-"},
        {"Montant imputé", "468,493150684931", "431,506849315069", "900"},
        {"Total Charges nettes", "38", "37", "-"},
        {"Charges nettes majorées", "506,493150684931", "468,506849315069", "-"},
        {"Nbre d'UO", "-", "10", "-"},
        {"Coût majoré de l'UO", "-", "46,8506849315068", "-"},
    });
    COMPARE_GRID(grid, expected);
}

void TestTable1B::no_medical_logistics_data()
{
    QTest::addColumn<bool>("sub_section");
    QTest::newRow("no medical logistics sub-section") << false;
    QTest::newRow("its charge row missing") << true;
}

// Without a charge row of medical logistics there is nothing to share: L is 0.
void TestTable1B::no_medical_logistics()
{
    QFETCH(bool, sub_section);
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    f.add(6, 1, QStringLiteral("Hémodialyse"), {{"groupe4", 10}});
    if (sub_section)
        f.remove_charge(f.add(5, 2, QStringLiteral("Logistique Médicale")));
    f.call(calcul_tableau1b);

    READ_GRID(grid, f, Table1B);
    QCOMPARE(grid.at(6), QStringList({"Montant imputé", "0", "0", "0"}));
    QCOMPARE(grid.at(8), QStringList({"Charges nettes majorées", "100", "10", "-"}));
    QCOMPARE(grid.at(10), QStringList({"Coût majoré de l'UO", "-", "0", "-"}));
    QVERIFY(f.ws.ui.shown().isEmpty());
}

// No key entered: one message, the run stopped, rows 0 to 4 of each column only, the work-unit
// table still built, and no table 2, 3 or 4.
void TestTable1B::keys_all_zero_stop_the_run()
{
    BuilderFixture f;
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 500}});
    f.add(6, 1, QStringLiteral("Hémodialyse"), {{"groupe1", 20}});
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"), {{"nbuo", 7}});
    f.distribute(labo, medecine, 7);
    const Next next = f.run();

    QCOMPARE(f.ws.ui.shown().size(), 1);
    QCOMPARE(
        f.ws.ui.shown().first().text,
        QStringLiteral("Retraitements non encore saisis. Veuillez terminer avant de lancer la réalisation des tableaux."));
    QCOMPARE(f.ws.ui.shown().first().icon, Icon::Critical);
    QCOMPARE(next, Next::Stop);

    QString problem;
    const auto cells = f.cells(Table1B, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(cells.size(), 11);
    for (int ligne = 0; ligne <= 10; ++ligne)
        QCOMPARE(cells.value(ligne).keys(), ligne <= 4 ? QList<int>({0, 1, 2}) : QList<int>({0}));
    QCOMPARE(cells.value(4).values(), QStringList({"Total ", "0", "0"}));

    READ_GRID(units, f, Table1C);
    COMPARE_GRID(
        units,
        Grid({{"", "Type d'UO", "Médecine", "Total"}, {"Laboratoires", " ", "7", "7"}, {"Hémodialyse", " ", "0", "0"}}));
    READ_GRID(table1, f, Table1);
    QCOMPARE(table1.first().size(), 5);
    QCOMPARE(f.cell_count(Table2), 0);
    QCOMPARE(f.cell_count(TableSynthese), 0);
    QCOMPARE(f.cell_count(TableFinal), 0);
}

// No sub-section in sections 1, 2 and 6: a plain message, no cell, and the run goes on.
void TestTable1B::no_receiving_sub_section()
{
    BuilderFixture f;
    f.add(4, 1, QStringLiteral("Laboratoires"), {{"groupe1", 40}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", 60}});
    const Next next = f.run();

    QCOMPARE(f.ws.ui.texts(), QStringList({"Problème de configuration."}));
    QCOMPARE(f.ws.ui.shown().first().icon, Icon::None);
    QCOMPARE(next, Next::Continue);
    QCOMPARE(f.cell_count(Table1B), 0);
    READ_GRID(table2, f, Table2);
    QCOMPARE(table2.last(), QStringList({"Total", "0", "60", "60"}));
    READ_GRID(synthesis, f, TableSynthese);
    QCOMPARE(synthesis.first(), QStringList({"Total des dépenses Structure", "60"}));
}

QTEST_GUILESS_MAIN(TestTable1B)
#include "tst_builders_table1b.moc"
