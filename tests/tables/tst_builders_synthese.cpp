/*
 * Checks the synthesis and the final table, from the amounts entered down to the stored cells.
 * Each test builds its own BuilderFixture, enters sub-sections and reconciliation amounts, then
 * reads the tables back as grids. The synthesis works from the stored cells of Table 2, so the
 * entries must be complete before run() builds the tables in order; one test calls the synthesis
 * builder alone to cover the absence of those cells. The last test replays one set of entries at
 * several scales to show that establishments and years stay apart.
 */
#include "builder_fixture.h"

#include "core/user_interface.h"
#include "data/database.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

namespace {

// Every kind of entry the builders read, each amount multiplied by `scale`.
void whole_example(BuilderFixture& f, double scale)
{
    const auto x = [scale](double v) { return QVariant(v * scale); };
    const int medecine = f.add(1, 1, QStringLiteral("Médecine"),
                               {{"groupe1", x(1000)},
                                {"groupe2", x(400)},
                                {"med_ded_mad", x(250)},
                                {"reconst_hono", x(300)},
                                {"recsubs_pmed", x(-60)},
                                {"UO", QStringLiteral("Journée")},
                                {"nbuo", x(30)}});
    const int psy = f.add(2, 1, QStringLiteral("Psychiatrie"),
                          {{"groupe1", x(500)}, {"groupe2", x(100)}, {"recsubs", x(-500)}, {"recsubs_smur", x(-300)}});
    // The unit cost here does not depend on the scale, but the amounts do: 400 / 50 and 1200 / 150
    // are both 8, while the share of Médecine goes from 240 at scale 1 to 720 at scale 3.
    const int labo = f.add(4, 1, QStringLiteral("Laboratoires"), {{"groupe1", x(400)}, {"nbuo", x(50)}});
    // Group 4 gives this section 6 sub-section a key of 10 beside 400 and 100, so at scale 1 it
    // takes 250 x 10 / 510 of the medical logistics.
    const int hemo = f.add(6, 1, QStringLiteral("Hémodialyse"), {{"groupe1", x(200)}, {"groupe4", x(10)}, {"nbuo", 10}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", x(300)}, {"credexc", x(-25)}});
    f.add(5, 2, QStringLiteral("Logistique Médicale"), {{"groupe1", x(250)}});
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", x(150)}});
    // The pairs are entered by the numSSI that add() returned. The 30 and 20 units make up the 50
    // that Laboratoires produces.
    f.distribute(labo, medecine, x(30));
    f.distribute(labo, psy, x(20));
    f.distribute(hemo, psy, x(3));
    f.set_reconciliation({{"compte603", x(1000)}, {"medgratuit", x(120.5)}, {"autres_dep", x(40)}});
}

} // namespace

class TestSynthese : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void synthesis_and_final_data();
    void synthesis_and_final();
    void amounts_all_zero();
    void no_reconciliation_row();
    void table2_without_cells();
    void other_establishments_and_years_ignored();
};

void TestSynthese::synthesis_and_final_data()
{
    locale_rows();
}

// Two receiving sub-sections and the structure, the medicines given free, and the final
// table's signs: receipts and credits shown positive and raising the total, personnel made
// available raising it, fee reconstitution and other group-1 receipts lowering it.
void TestSynthese::synthesis_and_final()
{
    // The locale has to be in force before the run and until the last comparison: the builders
    // write their numbers in it, and localised() puts the expected texts in the current one.
    QFETCH(QLocale, locale);
    LocaleGuard guard(locale);
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"),
          {{"groupe1", 1000},
           {"groupe2", 400},
           {"med_ded_mad", 250},
           {"med_suppl_mad", 50},
           {"reconst_hono", 300},
           {"recsubs_pmed", -60},
           {"recsubs_pnmed", -40}});
    // The 300 of recsubs_smur and the 150 of repr111 are details of the 500 in recsubs: the final
    // table shows them on their own rows but adds only the 500.
    f.add(2, 1, QStringLiteral("Psychiatrie"),
          {{"groupe1", 500}, {"groupe2", 100}, {"recsubs", -500}, {"recsubs_smur", -300}, {"repr111", -150}});
    f.add(3, 1, QStringLiteral("Structure"), {{"groupe1", 300}, {"credexc", -25}});
    // Type 2 of section 5 is shared by the keys 400 and 100, giving 200 and 50; type 1 is then
    // spread by sub-total.
    f.add(5, 2, QStringLiteral("Logistique Médicale"), {{"groupe1", 250}});
    f.add(5, 1, QStringLiteral("Logistique générale"), {{"groupe1", 150}});
    f.set_reconciliation(
        {{"compte603", 1000}, {"compte672", 20}, {"compte675", 30.5}, {"medgratuit", 120.5}, {"autres_dep", 40}});
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    READ_GRID(table2, f, Table2);
    // Médecine has 1400 + 200 = 1600 and Psychiatrie 100 + 50 = 150, so general logistics adds 150
    // x 1600 / 1750 = 137,14 to the first. The structure is 300 - 25 = 275.
    QCOMPARE(table2.last(), localised({{"Total", "1737,14285714286", "162,857142857143", "1900", "275", "2175"}}).first());

    READ_GRID(synthesis, f, TableSynthese);
    COMPARE_GRID(synthesis, localised({
                                {"Total des dépenses Médecine", "1737,14285714286"},
                                {"Total des dépenses Psychiatrie", "162,857142857143"},
                                {"Total des dépenses Structure", "275"},
                                {"Cession gratuite Medct", "120,5"},
                                {"Total Synthèse", "2295,5"},
                            }));
    // 2295,5 + 1000 + 20 + 30,5 + 500 + 25 + 200 - 300 - 100 - 40 = 3631. Personnel is 250 - 50.
    // The other group-1 receipts keep their negative sign (-60 - 40), while the charges not
    // described are shown positive and subtracted.
    READ_GRID(final_table, f, TableFinal);
    COMPARE_GRID(final_table, localised({
                                  {"Total Synthèse", "2295,5"},
                                  {"Compte 603", "1000"},
                                  {"Compte 672", "20"},
                                  {"Compte 675", "30,5"},
                                  {"Total recettes subsidiaires", "500"},
                                  {"    dont recettes G2 SMUR", "300"},
                                  {"    dont reprise su c.111", "150"},
                                  {"Crédits Exceptionnels", "25"},
                                  {"Personnels mis à disposition", "200"},
                                  {"Reconstitution Honoraires", "300"},
                                  {"Autres Recettes subs. Groupe 1", "-100"},
                                  {"Autres charges non décrites", "40"},
                                  {"Total compte adm. retraité", "3631"},
                              }));
    // Both tables start at row 1 and column 1: they have no header row or label column.
    for (const qint16 numero : {TableSynthese, TableFinal}) {
        // A Grid holds no positions, hence this second reading by row and column number.
        // firstKey() needs a map that is not empty, which the comparisons above have established.
        QString problem;
        const auto cells = f.cells(numero, &problem);
        QCOMPARE(cells.firstKey(), 1);
        QCOMPARE(cells.first().keys(), QList<int>({1, 2}));
    }
}

// With every sum and reconciliation amount 0, only rows 1 and 13 carry the synthesis total,
// and no amount reads "-0".
void TestSynthese::amounts_all_zero()
{
    BuilderFixture f;
    // The amount sits in group 2 to give a key above 0; otherwise Table 1B would stop the run
    // before Table 2 and the synthesis.
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    f.run();
    READ_GRID(synthesis, f, TableSynthese);
    COMPARE_GRID(synthesis, Grid({{"Total des dépenses Médecine", "100"},
                                  {"Total des dépenses Structure", "0"},
                                  {"Cession gratuite Medct", "0"},
                                  {"Total Synthèse", "100"}}));
    READ_GRID(final_table, f, TableFinal);
    QCOMPARE(final_table.size(), 13);
    // Index 0 is stored row 1 and index 12 is stored row 13.
    for (int i = 0; i < 13; ++i)
        QCOMPARE(final_table.at(i).at(1), (i == 0 || i == 12) ? QStringLiteral("100") : QStringLiteral("0"));
}

// No reconciliation row: the message; the synthesis keeps its column rows, the final table
// has no cell.
void TestSynthese::no_reconciliation_row()
{
    BuilderFixture f;
    f.add(1, 1, QStringLiteral("Médecine"), {{"groupe2", 100}});
    // The fixture creates this row itself, so it is deleted after construction and before the run.
    f.ws.db().exec(QStringLiteral("DELETE FROM recollement"));
    f.run();
    QCOMPARE(f.ws.ui.texts(), QStringList({"Pb lors de la constitution des tableaux de synthèse ..."}));
    QCOMPARE(f.ws.ui.shown().first().icon, Icon::Critical);
    READ_GRID(synthesis, f, TableSynthese);
    // The two rows missing here, the medicines given free and the total, both depend on the
    // reconciliation amounts.
    COMPARE_GRID(synthesis, Grid({{"Total des dépenses Médecine", "100"}, {"Total des dépenses Structure", "0"}}));
    QCOMPARE(f.cell_count(TableFinal), 0);
}

// Table 2 without any cell: nothing to take, nothing written, nothing said.
void TestSynthese::table2_without_cells()
{
    BuilderFixture f;
    // Called directly because run() would build Table 2 first. A Table 2 that stopped half-way is
    // another case, and does give the message.
    f.call(calcul_synthese);
    QVERIFY(f.ws.ui.shown().isEmpty());
    QCOMPARE(f.cell_count(TableSynthese), 0);
    QCOMPARE(f.cell_count(TableFinal), 0);
}

// The same entries give the same tables whatever other establishments and years hold,
// including their own cells.
void TestSynthese::other_establishments_and_years_ignored()
{
    BuilderFixture alone;
    whole_example(alone, 1);
    alone.run();

    BuilderFixture f;
    const QString finess = f.ws.state.finess_courant;
    const qint16 annee = f.ws.state.annee_courante;
    // The other data use scales 3 and 7, so an amount taken from the wrong establishment or year
    // would change a figure.
    f.use_year(QStringLiteral("750000002"), annee);
    whole_example(f, 3);
    f.run();
    f.use_year(finess, annee - 1);
    whole_example(f, 7);
    f.run();
    // The compared year runs last, when the cells of the two others are already stored.
    f.use_year(finess, annee);
    whole_example(f, 1);
    f.run();

    QVERIFY(f.ws.ui.shown().isEmpty());
    for (const qint16 numero : {Table1, Table1B, Table1C, Table2, TableSynthese, TableFinal}) {
        READ_GRID(expected, alone, numero);
        READ_GRID(grid, f, numero);
        // Two empty grids would compare equal and prove nothing.
        QVERIFY(!grid.isEmpty());
        COMPARE_GRID(grid, expected);
    }
    // The later runs must leave the other establishment's cells in place: as many as one complete
    // run stores, since the scale changes texts and not positions.
    QCOMPARE(f.ws.count(QStringLiteral("tableaux WHERE finess = ?"), {QStringLiteral("750000002")}),
             alone.ws.count(QStringLiteral("tableaux")));
}

QTEST_GUILESS_MAIN(TestSynthese)
#include "tst_builders_synthese.moc"
