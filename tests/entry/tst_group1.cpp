/*
 * Checks the group-1 computation, its agreement check and its storage without any window. Amounts
 * stay texts in a Group1Fields: calcul_groupe1 reads them through a WholeReader and fills in two
 * nets and a total, and confirm_group1 compares the nets with the entries before it saves.
 * save_group1 and load_group1 are then checked for a full round trip that leaves other columns and
 * rows alone. The French locale is set first in each test, because the texts use a decimal comma.
 */
#include "core/scripted_ui.h"
#include "entry/group1.h"
#include "entry_fixture.h"

#include <QTest>

using namespace tolka;

namespace {

// The example of the personnel charges: medical 1000/100/50/20/30, non-medical 500/40/10/5.
Group1Fields example()
{
    // These entries give 1000 - 100 + 50 + 20 - 30 = 940 for the medical net, 500 - 40 + 10 - 5 =
    // 465 for the other, and 940 + 465 + 35 = 1440 for the total.
    Group1Fields f;
    f.persmed_b = QStringLiteral("1000");
    f.med_ded_mad = QStringLiteral("100");
    f.med_suppl_mad = QStringLiteral("50");
    f.reconst_hono = QStringLiteral("20");
    f.recsubs_pmed = QStringLiteral("30");
    f.persnonmed_b = QStringLiteral("500");
    f.nmed_ded_mad = QStringLiteral("40");
    f.nmed_suppl_mad = QStringLiteral("10");
    f.recsubs_pnmed = QStringLiteral("5");
    f.ces = QStringLiteral("35");
    // The results start at "0", so a test can tell whether the computation has written them.
    f.persmed = f.persnonmed = f.groupe1 = QStringLiteral("0");
    return f;
}

} // namespace

class TestGroup1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nets_and_total();
    void total_beyond_range();
    void agreement_data();
    void agreement();
    void saving_writes_its_columns_only();
};

void TestGroup1::nets_and_total()
{
    test::LocaleGuard locale(test::french());
    Group1Fields f = example();
    WholeReader reader;
    QVERIFY(calcul_groupe1(f, reader));
    QCOMPARE(f.persmed, QStringLiteral("940"));
    QCOMPARE(f.persnonmed, QStringLiteral("465"));
    QCOMPARE(f.groupe1, QStringLiteral("1440"));
    QVERIFY(group1_disagreement(f).isEmpty());

    // Nets keep their decimals; the total adds whole numbers (halves to even).
    f.persmed_b = QStringLiteral("1000,5");
    // Each part is rounded before the sum: 940,5 gives 940 and 34,5 gives 34, so 940 + 465 + 34 =
    // 1439. Rounding halves up would give 1441, and adding first would give 1440.
    f.ces = QStringLiteral("34,5");
    QVERIFY(calcul_groupe1(f, reader));
    QCOMPARE(f.persmed, QStringLiteral("940,5"));
    QCOMPARE(f.groupe1, QStringLiteral("1439"));

    // An unreadable entry makes the computation fail, and the total keeps its previous value.
    f.ces = QStringLiteral("abc");
    QVERIFY(!calcul_groupe1(f, reader));
    QCOMPARE(f.groupe1, QStringLiteral("1439"));
}

void TestGroup1::total_beyond_range()
{
    Group1Fields f = example();
    // The nets are 1999999940 and 1999999965, and with 35 the sum is 3999999940. The message names
    // the total alone, so both nets are accepted and it is the sum that is refused.
    f.persmed_b = QStringLiteral("2000000000");
    f.persnonmed_b = QStringLiteral("2000000000");
    WholeReader reader;
    QVERIFY(!calcul_groupe1(f, reader));
    ScriptedUi ui;
    // The reader keeps the problem it met until report() shows it, so the computation itself needs
    // no user interface.
    reader.report(ui);
    QCOMPARE(ui.texts(), QStringList{QStringLiteral("Montant trop élevé : Total Charge groupe 1.")});
    QCOMPARE(f.groupe1, QStringLiteral("0"));
}

// The entries of the example call for nets of 940 and 465. A difference of one either way is
// accepted and a difference of two is refused; an empty message stands for agreement.
void TestGroup1::agreement_data()
{
    QTest::addColumn<QString>("persmed");
    QTest::addColumn<QString>("persnonmed");
    QTest::addColumn<QString>("message");
    const QString med = QStringLiteral(
        "Pers. Médical : Charges brutes ne sont pas égales aux charges nettes - MAD déduct. + "
        "MAD suppl.+ Reconst. Hon. + Autre Rec. Subs.");
    const QString nonmed = QStringLiteral("Pers. Non médical : Charges brutes ne sont pas égales aux charges nettes - "
                                          "MAD déduct. + MAD suppl.+ Autre Rec. Subs.");
    QTest::newRow("agree") << "940"
                           << "465" << QString();
    QTest::newRow("medical one off") << "939"
                                     << "465" << QString();
    QTest::newRow("medical two off") << "938"
                                     << "465" << med;
    QTest::newRow("medical above") << "942"
                                   << "465" << med;
    QTest::newRow("non-medical one off") << "940"
                                         << "466" << QString();
    QTest::newRow("non-medical two off") << "940"
                                         << "463" << nonmed;
    // When both nets disagree, the medical message is the one shown and the other is not.
    QTest::newRow("both off: medical first") << "900"
                                             << "400" << med;
}

void TestGroup1::agreement()
{
    QFETCH(QString, persmed);
    QFETCH(QString, persnonmed);
    QFETCH(QString, message);
    test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 1, QStringLiteral("Médecine"));
    Group1Fields f = example();
    f.persmed = persmed;
    f.persnonmed = persnonmed;
    // The total is set by hand and saved as it stands. In the "medical one off" row the parts add
    // up to 1439, yet 1440 is what must be stored.
    f.groupe1 = QStringLiteral("1440");
    QCOMPARE(confirm_group1(ws.ui, ws.db(), {ws.state.finess_courant, ws.state.annee_courante, s}, f), message.isEmpty());
    QCOMPARE(ws.ui.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(ws.ui.shown().first().icon, Icon::None);
    // A refused confirmation leaves the row without the total, so the count is 0 whenever a
    // message was shown.
    QCOMPARE(ws.count(QStringLiteral("charge WHERE numSSI = ? AND groupe1 = 1440"), {s}), message.isEmpty() ? 1 : 0);
}

void TestGroup1::saving_writes_its_columns_only()
{
    test::LocaleGuard locale(test::french());
    test::Workspace ws;
    ws.configure();
    const int s = test::numSSI_of(ws, 5, QStringLiteral("Logistique générale"));
    // Columns that belong to other screens get values first, to show that the save leaves them as
    // they were. The row must exist already, as an UPDATE creates none.
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 20, nbuo = 3 WHERE numSSI = ?"), {s});
    Group1Fields f = example();
    WholeReader reader;
    QVERIFY(calcul_groupe1(f, reader));
    const SubsectionKey key{ws.state.finess_courant, ws.state.annee_courante, s};
    save_group1(ws.db(), key, f);
    const std::optional<Group1Fields> loaded = load_group1(ws.db(), key);
    QVERIFY(loaded);
    QVERIFY(loaded->same_entries(f));
    QCOMPARE(loaded->persmed, QStringLiteral("940"));
    QCOMPARE(loaded->groupe1, QStringLiteral("1440"));
    QCOMPARE(ws.count(QStringLiteral("charge WHERE numSSI = ? AND groupe2 = 20 AND nbuo = 3 AND ces = 35"), {s}), 1);
    QCOMPARE(ws.count(QStringLiteral("charge WHERE numSSI <> ? AND groupe1 <> 0"), {s}), 0);
    // A sub-section without a row gives an empty optional, not a set of blank fields.
    QVERIFY(!load_group1(ws.db(), {ws.state.finess_courant, ws.state.annee_courante, 9999}));
}

QTEST_GUILESS_MAIN(TestGroup1)
#include "tst_group1.moc"
