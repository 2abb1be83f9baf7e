/*
 * Checks charge entry without a window: the sign and total calculation, the save with its range
 * check, the read back, and the texts that name subsections, sections and units. The calculation
 * tests work on a ChargeFields alone, which calcul_totaux() rewrites in place. The save and list
 * tests configure a Workspace, hand its database to the functions, then compare stored columns,
 * messages or entries. Amounts are written with the French comma, so tests that parse them set up
 * a LocaleGuard first.
 */
#include "core/scripted_ui.h"
#include "entry/charges.h"
#include "entry_fixture.h"

#include <QTest>

using namespace tolka;

namespace {

// Each field named by charge_check_order() gets "0" through its member pointer, so a test sets
// only the amounts it is about and the rest add nothing to the sums.
ChargeFields zero_fields()
{
    ChargeFields f;
    for (const auto& c : charge_check_order())
        f.*(c.member) = QStringLiteral("0");
    f.uo = QStringLiteral("Journées");
    return f;
}

} // namespace

class TestCharges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sign_rule_data();
    void sign_rule();
    void totals_data();
    void totals();
    void sums_beyond_range_write_nothing();
    void entries_of_a_section();
    void saving_writes_its_columns_only();
    void nature_of_stored_uo();
};

// Each row is run against all four fields that sign_rule() loops over. "12,40" expects "-12": the
// sign turns negative and the decimals go. "0" must stay "0", without a minus sign.
void TestCharges::sign_rule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("positive") << "150"
                              << "-150";
    QTest::newRow("negative") << "-150"
                              << "-150";
    QTest::newRow("fraction") << "12,40"
                              << "-12";
    QTest::newRow("zero") << "0"
                          << "0";
}

void TestCharges::sign_rule()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    test::LocaleGuard locale(test::french());
    for (QString ChargeFields::*member :
         {&ChargeFields::credexc, &ChargeFields::repr111, &ChargeFields::recsubs_smur, &ChargeFields::recsubs_aut}) {
        // Fields and reader are new for each member, so a value converted for one field cannot
        // reach the check of the next.
        ChargeFields f = zero_fields();
        f.*member = typed;
        WholeReader reader;
        QVERIFY(calcul_totaux(f, reader));
        QCOMPARE(f.*member, shown);
    }
}

// The fixed amounts in totals() give a total of 103, so coutnet is 103 / 2 = 51,5 or 103 / 3 =
// 34,33. Zero units give "0" instead of a division by zero. "2,5" rounds to the even 2 and gives
// 51,5 again; rounding up to 3 would give 34,33, and no rounding 41,2.
void TestCharges::totals_data()
{
    QTest::addColumn<QString>("nbuo");
    QTest::addColumn<QString>("coutnet");
    QTest::newRow("two units") << "2"
                               << "51,5";
    QTest::newRow("no unit") << "0"
                             << "0";
    QTest::newRow("three units") << "3"
                                 << "34,33";
    QTest::newRow("half rounds to even") << "2,5"
                                         << "51,5";
}

void TestCharges::totals()
{
    QFETCH(QString, nbuo);
    QFETCH(QString, coutnet);
    test::LocaleGuard locale(test::french());
    ChargeFields f = zero_fields();
    f.groupe1 = QStringLiteral("100");
    f.groupe2 = QStringLiteral("20");
    f.groupe3 = QStringLiteral("3");
    f.groupe4 = QStringLiteral("4");
    f.credexc = QStringLiteral("-7");
    f.repr111 = QStringLiteral("10");
    f.recsubs_aut = QStringLiteral("5");
    f.recsubs_smur = QStringLiteral("2");
    f.nbuo = nbuo;
    WholeReader reader;
    QVERIFY(calcul_totaux(f, reader));
    // recsubs is -(10 + 5 + 2) = -17, sstotal is 100 + 20 = 120, and total agrees with 120 + 3 + 4
    // - 7 - 17 = 103.
    QCOMPARE(f.recsubs, QStringLiteral("-17"));
    QCOMPARE(f.sstotal, QStringLiteral("120"));
    QCOMPARE(f.total, QStringLiteral("103"));
    QCOMPARE(f.coutnet, coutnet);
    // repr111 went in as "10": the negative value is written back to the field, not just used in
    // the sum.
    QCOMPARE(f.repr111, QStringLiteral("-10"));
}

void TestCharges::sums_beyond_range_write_nothing()
{
    test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 1, QStringLiteral("Médecine"));
    const ChargeKey key{ws.state.finess_courant, ws.state.annee_courante, 1, s};
    ChargeFields f = zero_fields();
    // Each amount fits a signed 32-bit integer (at most 2147483647), but their sum, 4000000000,
    // does not. The message therefore names the subtotal and not one of the two groups.
    f.groupe1 = QStringLiteral("2000000000");
    f.groupe2 = QStringLiteral("2000000000");
    QVERIFY(!confirm_charge(ws.ui, ws.db(), key, f));
    QCOMPARE(ws.ui.texts(), QStringList{QStringLiteral("Montant trop élevé : Sous-Total : Charges directes.")});
    QCOMPARE(ws.ui.shown().first().icon, Icon::Critical);
    QCOMPARE(ws.count(QStringLiteral("charge WHERE groupe1 <> 0")), 0);

    // Now a single field is too large by itself, so the message names that field. The first
    // message is cleared because texts() is compared as a whole list.
    ws.ui.clear();
    f = zero_fields();
    f.nbuo = QStringLiteral("3000000000");
    QVERIFY(!confirm_charge(ws.ui, ws.db(), key, f));
    QCOMPARE(ws.ui.texts(), QStringList{QStringLiteral("Montant trop élevé : Nombre d'UO.")});
    QCOMPARE(ws.count(QStringLiteral("charge WHERE nbuo <> 0")), 0);
}

void TestCharges::entries_of_a_section()
{
    test::Workspace ws;
    ws.configure();
    // One label under types 1 and 2 shows why the type is part of the text: it gives "Pédiatrie -
    // Médecine" and "Pédiatrie - Chirurgie". Type 9 yields no type label, so that entry is the
    // bare "Sans type".
    const int a = test::add_subsection(ws, 1, 1, QStringLiteral("Pédiatrie"));
    const int b = test::add_subsection(ws, 1, 2, QStringLiteral("Pédiatrie"));
    const int untyped = test::add_subsection(ws, 1, 9, QStringLiteral("Sans type"));
    // This row belongs to the right section, year and establishment, but with a NULL libelle it
    // must not appear in the list.
    ws.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, 1, 1, NULL)"),
                 {ws.state.finess_courant, ws.state.annee_courante});
    // Another year and another establishment stay out.
    ws.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, 1, 1, 'Autre')"),
                 {ws.state.finess_courant, ws.state.annee_courante - 1});
    ws.db().exec(
        QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('999999999', ?, 1, 1, 'Autre')"),
        {ws.state.annee_courante});
    const QList<SubsectionEntry> entries = load_subsection_entries(ws.db(), ws.state.finess_courant, ws.state.annee_courante,
                                                                   1);
    QStringList texts;
    for (const SubsectionEntry& e : entries)
        texts << e.text;
    QCOMPARE(texts, QStringList({QStringLiteral("Médecine - Médecine"), QStringLiteral("Pédiatrie - Médecine"),
                                 QStringLiteral("Chirurgie - Chirurgie"), QStringLiteral("Pédiatrie - Chirurgie"),
                                 QStringLiteral("Gynécologie-obstétrique - Gynécologie-obstétrique"),
                                 QStringLiteral("Urgences - Urgences"), QStringLiteral("Sans type")}));
    // The texts do not prove which row an entry stands for, so the numSSI behind them is compared
    // too.
    QCOMPARE(entries[1].numSSI, a);
    QCOMPARE(entries[3].numSSI, b);
    QCOMPARE(entries[6].numSSI, untyped);
    QCOMPARE(section_title(ws.db(), 4), QStringLiteral("SI 4 - Activités médico-techniques"));
    QCOMPARE(section_title(ws.db(), 9), QString());
}

void TestCharges::saving_writes_its_columns_only()
{
    test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 4, QStringLiteral("Laboratoires"));
    // Non-zero values in two columns that the test never enters: if the save touched them, the
    // last two column checks would no longer find 35 and 940.
    ws.db().exec(QStringLiteral("UPDATE charge SET ces = 35, persmed = 940 WHERE numSSI = ?"), {s});
    const ChargeKey key{ws.state.finess_courant, ws.state.annee_courante, 4, s};
    ChargeFields f = zero_fields();
    f.groupe1 = QStringLiteral("1 440,25");
    f.groupe2 = QStringLiteral("20");
    f.credexc = QStringLiteral("150");
    f.recsubs_aut = QStringLiteral("5");
    f.nbuo = QStringLiteral("2,5");
    f.uo = QStringLiteral("B");
    QVERIFY(confirm_charge(ws.ui, ws.db(), key, f));
    QVERIFY(ws.ui.shown().isEmpty());
    const auto col = [&](const char* c) {
        return ws.scalar(QStringLiteral("SELECT %1 FROM charge WHERE numSSI = ?").arg(QLatin1String(c)), {s});
    };
    QCOMPARE(col("groupe1").toDouble(), 1440.25);
    QCOMPARE(col("credexc").toDouble(), -150.0);
    QCOMPARE(col("recsubs_aut").toDouble(), -5.0);
    QCOMPARE(col("recsubs").toDouble(), -5.0);
    QCOMPARE(col("nbuo").toDouble(), 2.5);
    QCOMPARE(col("UO").toString(), QStringLiteral("B"));
    QCOMPARE(col("ces").toDouble(), 35.0);
    QCOMPARE(col("persmed").toDouble(), 940.0);
    const std::optional<ChargeFields> loaded = load_charge(ws.db(), key);
    QVERIFY(loaded);
    // The amount typed as "1 440,25" loads back without its group space, and same_entries() must
    // still hold.
    QCOMPARE(loaded->groupe1, QStringLiteral("1440,25"));
    QVERIFY(loaded->same_entries(f));
}

void TestCharges::nature_of_stored_uo()
{
    // A blank stored unit falls back to "Journées". So does "icr", because the match respects
    // letter case.
    QCOMPARE(nature_for(QStringLiteral(" ")), QStringLiteral("Journées"));
    QCOMPARE(nature_for(QStringLiteral("ICR")), QStringLiteral("ICR"));
    QCOMPARE(nature_for(QStringLiteral("icr")), QStringLiteral("Journées"));
    QCOMPARE(natures_uo().size(), 10);
}

// No widget is created, so an application object without a GUI is enough. The .moc include that
// follows is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestCharges)
#include "tst_charges.moc"
