// The end of a generation run: when Table 2's total differs from Table 1's net total, a message
// says by how much and names the sub-sections whose work units explain it.

#include "core/numbers.h"
#include "support/workspace.h"
#include "tables/generation.h"

#include <QTest>

using namespace tolka;
using namespace tolka::test;

// Runs a whole generation on a fresh workspace per data row and checks the message about a gap
// between the two totals. Each row sets how many work units the laboratory produced and how many
// it gave to the clinical sub-section. The charges are written to the database before the run,
// since the run's messages are then compared with text built from the same figures.
class TableTotalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gap_explained_data();
    void gap_explained();
};

void TableTotalsTest::gap_explained_data()
{
    QTest::addColumn<double>("produced");
    QTest::addColumn<double>("distributed");
    QTest::addColumn<QString>("explained"); // empty: no message
    // Expected total: 1200 + 300 × distributed / produced. With 6 of 10 units, 300 × 0.6 = 180
    // gives 1380; with 12 of 10, 360 gives 1560. With no unit produced the 300 reaches nobody,
    // which leaves 1200.
    QTest::addColumn<double>("table2");
    QTest::newRow("every work unit distributed") << 10.0 << 10.0 << QString() << 1500.0;
    QTest::newRow("part of them") << 10.0 << 6.0 << QStringLiteral(" (6 UO réparties sur 10 produites)") << 1380.0;
    QTest::newRow("more than produced") << 10.0 << 12.0 << QStringLiteral(" (12 UO réparties sur 10 produites)") << 1560.0;
    QTest::newRow("charges without work units")
        << 0.0 << 0.0 << QStringLiteral(" (des charges, aucune UO produite)") << 1200.0;
}

// A clinical sub-section with 1 200 of charges, and a laboratory with 300 that gives work units
// to it.
void TableTotalsTest::gap_explained()
{
    QFETCH(double, produced);
    QFETCH(double, distributed);
    QFETCH(QString, explained);
    QFETCH(double, table2);
    const LocaleGuard locale(french());
    Workspace ws;
    ws.configure();
    // Takes the lowest numSSI of a section, so the test relies on configure() having created a
    // sub-section in sections 1 and 4.
    const auto first_of = [&ws](int section) {
        return ws.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE numSI = ?"), {section}).toInt();
    };
    const int clinical = first_of(1);
    const int laboratory = first_of(4);
    // An UPDATE that matches no row changes nothing, so the charge rows must already exist here.
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 1200 WHERE numSSI = ?"), {clinical});
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 300, nbuo = ? WHERE numSSI = ?"), {produced, laboratory});
    ws.db().exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, ?)"),
                 {ws.state.finess_courant, ws.state.annee_courante, laboratory, clinical, distributed});
    const QString label = ws.scalar(QStringLiteral("SELECT libelle FROM SSI WHERE numSSI = ?"), {laboratory}).toString();

    const GenerationResult result = run_generation(ws.state, ws.ui);
    // A gap between the totals still counts as a complete run.
    QVERIFY(result.complete);
    // The balanced case ends here, so its table2 value is never compared.
    if (explained.isEmpty()) {
        QVERIFY2(ws.ui.shown().isEmpty(), qPrintable(ws.ui.texts().join(QStringLiteral(" | "))));
        QCOMPARE(result.messages, 0);
        return;
    }
    // Comparing the whole list also rejects any extra message. The difference is signed: 1380 -
    // 1500 gives -120, 1560 - 1500 gives 60.
    QCOMPARE(ws.ui.texts(), QStringList{QStringLiteral("Le total du tableau 2 (") + format_amount(table2)
                                        + QStringLiteral(") diffère du total des charges nettes du tableau 1 (")
                                        + format_amount(1500) + QStringLiteral(") de ") + format_amount(table2 - 1500)
                                        + QStringLiteral(". Sous-sections dont les UO ne sont pas toutes réparties : ")
                                        + label + explained + QStringLiteral(".")});
    QCOMPARE(ws.ui.shown().first().icon, Icon::Exclamation);
    QCOMPARE(result.messages, 1);
}

QTEST_GUILESS_MAIN(TableTotalsTest)
#include "tst_table_totals.moc"
