/*
 * Checks the work-unit table, which crosses the sub-sections that distribute units with those that
 * receive them. The tests enter sub-sections and distributed quantities through the fixture, call
 * the builder on its own, since it needs no cells of another table, and compare the whole stored
 * grid. One test covers order, duplicates and missing rows, the other a table with no rows or no
 * receiving columns.
 */
#include "builder_fixture.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

class TestTable1C : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void distribution_data();
    void distribution();
    void empty_sides_data();
    void empty_sides();
};

void TestTable1C::distribution_data()
{
    locale_rows();
}

// Rows of sections 4 then 6, columns of sections 1 then 2; a missing pair shows "0", the first
// row of a pair counts, and the total is the production entered, not the row's sum; a
// sub-section without a charge row shows no type and no production.
void TestTable1C::distribution()
{
    QFETCH(QLocale, locale);
    LocaleGuard guard(locale);
    BuilderFixture f;
    // Sub-sections are added out of order on purpose: this one comes first but is the last row,
    // and Chirurgie, added after Psychiatrie, is shown before it.
    const int hemo = f.add(6, 1, QStringLiteral("Hémodialyse"), {{"UO", QStringLiteral("Séance")}, {"nbuo", 12}});
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"));
    const int psy = f.add(2, 1, QStringLiteral("Psychiatrie"));
    const int chir = f.add(1, 2, QStringLiteral("Chirurgie"));
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"), {{"UO", QStringLiteral("B")}, {"nbuo", 1000}});
    const int imagerie = f.add(4, 2, QStringLiteral("Imagerie d'urgence"), {{"nbuo", 2.5}});
    f.add(3, 1, QStringLiteral("Structure"), {{"nbuo", 9}});
    const int uncharged = f.add(4, 3, QStringLiteral("Sans charges"));
    f.remove_charge(uncharged);
    // The quantity has its own row, so the 4 still shows under Chirurgie although the type is
    // blank and the total 0.
    f.distribute(uncharged, chir, 4);
    f.distribute(labo, medecine, 600);
    f.distribute(labo, psy, 300.5);
    // Second row for the same pair: the cell keeps 600, neither 999 nor the sum 1599.
    f.distribute(labo, medecine, 999);
    f.distribute(imagerie, chir, 2.5);
    f.distribute(hemo, medecine, 12);
    f.call(calcul_tableau1c);

    READ_GRID(grid, f, Table1C);
    // Laboratoires distributes 600 + 300,5 = 900,5, yet its total reads 1000, the nbuo entered.
    const Grid expected = localised({
        {"", "Type d'UO", "Médecine", "Chirurgie", "Psychiatrie", "Total"},
        {"Laboratoires", "B", "600", "0", "300,5", "1000"},
        {"Imagerie d'urgence", " ", "0", "2,5", "0", "2,5"},
        {"Sans charges", " ", "0", "4", "0", "0"},
        {"Hémodialyse", "Séance", "12", "0", "0", "12"},
    });
    COMPARE_GRID(grid, expected);
    QVERIFY(f.ws.ui.shown().isEmpty());
}

void TestTable1C::empty_sides_data()
{
    QTest::addColumn<bool>("receiving");
    QTest::addColumn<bool>("distributing");
    QTest::addColumn<Grid>("expected");
    // The type is the single space and the total the 0 that add() puts in a new charge row.
    QTest::newRow("no sub-section in sections 1 and 2")
        << false << true << Grid({{"", "Type d'UO", "Total"}, {"Laboratoires", " ", "0"}});
    QTest::newRow("no sub-section in sections 4 and 6") << true << false << Grid({{"", "Type d'UO", "Médecine", "Total"}});
}

void TestTable1C::empty_sides()
{
    QFETCH(bool, receiving);
    QFETCH(bool, distributing);
    QFETCH(Grid, expected);
    BuilderFixture f;
    if (receiving)
        f.add(1, 1, QStringLiteral("Médecine"));
    if (distributing)
        f.add(4, 1, QStringLiteral("Laboratoires"));
    f.call(calcul_tableau1c);
    READ_GRID(grid, f, Table1C);
    COMPARE_GRID(grid, expected);
}

QTEST_GUILESS_MAIN(TestTable1C)
#include "tst_builders_table1c.moc"
