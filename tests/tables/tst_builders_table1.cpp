#include "builder_fixture.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

class TestTable1 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sub_sections_and_totals_data();
    void sub_sections_and_totals();
    void subtotal_read_as_written();
    void no_charge_row();
};

void TestTable1::sub_sections_and_totals_data()
{
    locale_rows();
}

// Columns in section then sub-section order; subtotals rounded halves to even before the
// receipts are added (1000,5 gives 1000, 1001,5 gives 1002, a net 3,5 gives 4 work units of
// 2); a label of digits and one with an apostrophe kept as they are.
void TestTable1::sub_sections_and_totals()
{
    QFETCH(QLocale, locale);
    LocaleGuard guard(locale);
    BuilderFixture f;
    f.add(2, 1, QStringLiteral("2003"), {{"groupe1", 10}, {"UO", QStringLiteral("Journée")}, {"nbuo", 4}});
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe1", 1000.25}, {"groupe2", 0.25}, {"recsubs", -20}, {"nbuo", 4}});
    f.add(1, 2, QStringLiteral("Chirurgie"), {{"groupe1", 1001}, {"groupe2", 0.5}});
    f.add(1, 4, QStringLiteral("Soins d'urgence"),
          {{"groupe3", 7.125}, {"groupe4", 0.875}, {"credexc", -3}, {"recsubs", -1.5}, {"nbuo", 2}});
    f.call(calcul_tableau1);

    READ_GRID(grid, f, Table1);
    const Grid expected = localised({
        {"Dépenses enregistrées au CAA ", "SI 1", "SI 1", "SI 1", "SI 2", "  "},
        {" ", "Médecine", "Chirurgie", "Soins d'urgence", "2003", " Total "},
        {"Groupe 1", "1000,25", "1001", "0", "10", "2011,25"},
        {"Groupe 2", "0,25", "0,5", "0", "0", "0,75"},
        {"Groupe 3", "0", "0", "7,125", "0", "7,125"},
        {"Groupe 4", "0", "0", "0,875", "0", "0,875"},
        {"Crédits exceptionnels", "0", "0", "-3", "0", "-3"},
        {"Sous-Total Charges directes", "1000,5", "1001,5", "5", "10", "2017"},
        {"Recettes Subsidiaires", "-20", "0", "-1,5", "0", "-21,5"},
        {"Total Charges nettes", "980", "1002", "3,5", "10", "1995,5"},
        {"Nature de l'UO", " ", " ", " ", "Journée", "  "},
        {"Nbre d'UO produites", "4", "0", "2", "4", "  "},
        {"Coût net de l'UO", "245", "0", "2", "2,5", "  "},
    });
    COMPARE_GRID(grid, expected);
    QVERIFY(f.ws.ui.shown().isEmpty());
}

// The subtotal is rounded as its text reads: these amounts add up to 1892,5000000000002 in
// double precision, written 1892,5, whose whole number is 1892, not 1893.
void TestTable1::subtotal_read_as_written()
{
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"),
          {{"groupe1", 372.63},
           {"groupe2", 844.31},
           {"groupe3", 161.68},
           {"groupe4", 522.46},
           {"credexc", -8.58},
           {"nbuo", 4}});
    f.call(calcul_tableau1);
    READ_GRID(grid, f, Table1);
    QCOMPARE(grid.at(7), localised({{"Sous-Total Charges directes", "1892,5", "1892,5"}}).first());
    QCOMPARE(grid.at(9), QStringList({"Total Charges nettes", "1892", "1892"}));
    QCOMPARE(grid.at(12), QStringList({"Coût net de l'UO", "473", "  "}));
}

// A year without any charge row still gives a complete table: labels and a totals column
// whose sums are 0.
void TestTable1::no_charge_row()
{
    BuilderFixture f;
    f.call(calcul_tableau1);
    READ_GRID(grid, f, Table1);
    const Grid expected = {
        {"Dépenses enregistrées au CAA ", "  "},
        {" ", " Total "},
        {"Groupe 1", "0"},
        {"Groupe 2", "0"},
        {"Groupe 3", "0"},
        {"Groupe 4", "0"},
        {"Crédits exceptionnels", "0"},
        {"Sous-Total Charges directes", "0"},
        {"Recettes Subsidiaires", "0"},
        {"Total Charges nettes", "0"},
        {"Nature de l'UO", "  "},
        {"Nbre d'UO produites", "  "},
        {"Coût net de l'UO", "  "},
    };
    COMPARE_GRID(grid, expected);
}

QTEST_GUILESS_MAIN(TestTable1)
#include "tst_builders_table1.moc"
