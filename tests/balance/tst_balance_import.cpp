// The import of a balance: its rows against the same amounts typed in the entry windows, what
// is refused, and the map of functional units.

#include "../entry/gui_fixture.h"
#include "balance/account_rules.h"
#include "balance/balance_import.h"
#include "balance/uf_map.h"
#include "core/scripted_ui.h"
#include "entry/charges.h"
#include "entry/charges_window.h"
#include "entry/entry_widgets.h"
#include "entry/group1.h"
#include "support/workspace.h"
#include "tables/generation.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTest>

using namespace tolka;

namespace {

// Sub-sections of the default breakdown: label, section, the UFs that feed them.
struct Fed {
    const char* libelle;
    int numSI;
    QStringList ufs;
};

const QList<Fed>& fed()
{
    // The UF m2 is mapped in lower case while the balance writes both m2 and M2, so the import
    // must match them whatever the case. X9 is in the balance but not here, which makes it the
    // unmapped UF of the tests.
    static const QList<Fed> list = {
        {"Médecine", 1, {"M1", "m2"}},
        {"Structure", 3, {"S1"}},
        {"Logistique générale", 5, {"L1"}},
        {"Moyens du SMUR", 6, {"R1"}},
    };
    return list;
}

// The fixture balance, and the amounts a user would type for it, field by field (every field
// the import writes; a field without lines is typed 0).
const QByteArray k_balance = "compte;uf;libell\xc3\xa9;d\xc3\xa9"
                             "bit;cr\xc3\xa9"
                             "dit\n"
                             "6421;M1;PH;1 000,40;\n"
                             "64111;M1;;500;\n"
                             "6419;m2;Remboursements;;20,25\n"
                             "60211;M1;;300,50;\n"
                             "6063;M2;;40;\n"
                             "6811;M1;;12,5;\n"
                             "7718;M1;;30;\n"
                             "7087;M1;;;15,5\n"
                             "111;S1;;;2,5\n"
                             "6611;S1;;100;\n"
                             "60321;S1;Variation;;12\n"
                             "64131;L1;;250;\n"
                             "6416;L1;;80;\n"
                             "70611;M1;;;5000\n"
                             "731;;;;9000\n"
                             "6721;X9;;7;\n"
                             "6421;R1;;200;\n";

// Both maps are keyed by field name and hold the texts as a user would type them, with a decimal
// comma. The logic and the windows then parse them on their own.
struct Typed {
    const char* libelle;
    QMap<QString, QString> group1; // persmed_b, persnonmed_b, ces
    QMap<QString, QString> charge; // groupe2..4 and the four deductions
};

QList<Typed> typed_amounts()
{
    const auto g1 = [](const char* med, const char* nonmed, const char* ces) {
        return QMap<QString, QString>{{"persmed_b", med}, {"persnonmed_b", nonmed}, {"ces", ces}};
    };
    const auto charges =
        [](const char* g2, const char* g3, const char* g4, const char* credexc, const char* repr111, const char* aut) {
        return QMap<QString, QString>{{"groupe2", g2},      {"groupe3", g3},      {"groupe4", g4},      {"credexc", credexc},
                                      {"repr111", repr111}, {"recsubs_aut", aut}, {"recsubs_smur", "0"}};
    };
    // Each amount is the debit minus credit of its lines. For Médecine, 500 of 64111 less 20,25 of
    // 6419 gives 479,75, and the credit of 15,5 on 7087 becomes -15,5. Structure gets -12 from the
    // credit on 60321. Changing a line of k_balance means recalculating these by hand.
    return {
        {"Médecine", g1("1000,40", "479,75", "0"), charges("300,50", "40", "12,5", "30", "0", "-15,5")},
        {"Structure", g1("0", "0", "0"), charges("-12", "0", "100", "0", "-2,5", "0")},
        {"Logistique générale", g1("0", "250", "80"), charges("0", "0", "0", "0", "0", "0")},
        {"Moyens du SMUR", g1("200", "0", "0"), charges("0", "0", "0", "0", "0", "0")},
    };
}

int numSSI_of(test::Workspace& ws, const QString& libelle)
{
    // Sub-sections are looked up by label within the current finess and year, so each workspace
    // resolves its own number.
    return ws
        .scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND libelle = ?"),
                {ws.state.finess_courant, ws.state.annee_courante, libelle})
        .toInt();
}

// A year of the default breakdown whose Médecine row holds amounts typed before, and
// reconciliation amounts; the rule of assisted jobs the fixture uses.
void prepare(test::Workspace& ws)
{
    ws.configure();
    // Only groupe3 among these columns is written by the import, so 999 must be replaced while the
    // other values must survive. Comparing whole charge rows later would reveal a column wrongly
    // cleared.
    ws.db().exec(QStringLiteral("UPDATE charge SET med_ded_mad = 100, med_suppl_mad = 50, reconst_hono = 20, "
                                "recsubs_pmed = 30, nmed_ded_mad = 4, groupe3 = 999, nbuo = 10, UO = 'Passages' "
                                "WHERE numSSI = ?"),
                 {numSSI_of(ws, QStringLiteral("Médecine"))});
    // No line of the balance feeds non-medical staff for Structure, so the 777 must end as 0: the
    // import overwrites a field without lines and does not leave it alone.
    ws.db().exec(QStringLiteral("UPDATE charge SET persnonmed_b = 777, persnonmed = 777 WHERE numSSI = ?"),
                 {numSSI_of(ws, QStringLiteral("Structure"))});
    // The import replaces compte603 and compte672, while compte675 and medgratuit must keep these
    // values.
    ws.db().exec(QStringLiteral("UPDATE recollement SET compte603 = 1, compte672 = 2, compte675 = 55, medgratuit = 3"));
    set_account_rule(ws.db(), AccountRule{QStringLiteral("6416"), QStringLiteral("ces"), QStringLiteral("emplois aidés")});
}

void map_fixture_ufs(test::Workspace& ws)
{
    // map_uf returns a refusal text, or nothing when the mapping is stored, hence the negation.
    // QVERIFY in a helper records the failure but returns only from the helper, so the calling
    // test goes on.
    for (const Fed& f : fed())
        for (const QString& uf : f.ufs)
            QVERIFY(!map_uf(ws.db(), ws.state.finess_courant, ws.state.annee_courante, uf,
                            numSSI_of(ws, QString::fromUtf8(f.libelle))));
}

// Every row of a table as texts, in a fixed order.
QStringList dump(test::Workspace& ws, const QString& select)
{
    QStringList rows;
    QSqlQuery q(ws.db().handle());
    if (!q.exec(select))
        return {QStringLiteral("failed: ") + select};
    while (q.next()) {
        QStringList values;
        // Column names go into each text so that a failed comparison shows which column differs. A
        // NULL reads as an empty text here.
        for (int i = 0; i < q.record().count(); ++i)
            values << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
        rows << values.join(QLatin1Char(' '));
    }
    return rows;
}

QStringList charge_rows(test::Workspace& ws)
{
    // The rows include numSSI, so two workspaces compare equal only when both were configured in
    // the same way and got the same numbers.
    return dump(ws, QStringLiteral("SELECT * FROM charge ORDER BY numSSI"));
}

// Typing through the windows' logic, as their buttons run it: the group-1 window (leaving the
// fields, then OK), then the charges window with the total it hands back (OK).
void type_through_logic(test::Workspace& typed)
{
    for (const Typed& t : typed_amounts()) {
        const int numSSI = numSSI_of(typed, QString::fromUtf8(t.libelle));
        const SubsectionKey key{typed.state.finess_courant, typed.state.annee_courante, numSSI};
        // Starting from the stored fields keeps the amounts set by prepare that are not typed,
        // such as med_ded_mad, so that confirming does not lose them.
        Group1Fields g = load_group1(typed.db(), key).value();
        g.persmed_b = t.group1.value("persmed_b");
        g.persnonmed_b = t.group1.value("persnonmed_b");
        g.ces = t.group1.value("ces");
        WholeReader reader;
        // This calculates the group total that is passed to the charge fields below, so it has to
        // run after the three amounts are set and before the confirmation.
        QVERIFY(calcul_groupe1(g, reader));
        QVERIFY(confirm_group1(typed.ui, typed.db(), key, g));
        const int numSI = typed.scalar(QStringLiteral("SELECT numSI FROM SSI WHERE numSSI = ?"), {numSSI}).toInt();
        const ChargeKey charge_key{typed.state.finess_courant, typed.state.annee_courante, numSI, numSSI};
        ChargeFields c = load_charge(typed.db(), charge_key).value();
        c.groupe1 = g.groupe1;
        c.groupe2 = t.charge.value("groupe2");
        c.groupe3 = t.charge.value("groupe3");
        c.groupe4 = t.charge.value("groupe4");
        c.credexc = t.charge.value("credexc");
        c.repr111 = t.charge.value("repr111");
        c.recsubs_aut = t.charge.value("recsubs_aut");
        c.recsubs_smur = t.charge.value("recsubs_smur");
        QVERIFY(confirm_charge(typed.ui, typed.db(), charge_key, c));
    }
}

// Types into a box and presses Enter, which leaves it.
void type_box(QWidget* window, const char* name, const QString& text)
{
    auto* box = test::child<AmountField>(window, name);
    test::type_into(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The same through the real windows: the charges window, its group-1 window opened with its
// button, each field typed and left, then OK in each.
void type_through_windows(test::Workspace& typed)
{
    // The typed texts use a decimal comma, so the window must be built with that separator.
    typed.state.separateur_decimal = QLatin1Char(',');
    ChargesWindow window(typed.state, typed.ui);
    QVERIFY(test::show_active(&window));
    for (const Typed& t : typed_amounts()) {
        const QString label = QString::fromUtf8(t.libelle);
        const int numSI = typed.scalar(QStringLiteral("SELECT numSI FROM SSI WHERE numSSI = ?"), {numSSI_of(typed, label)})
                              .toInt();
        // Tabs count from 0 and sections from 1, hence the subtraction.
        test::child<QTabBar>(&window, "TabStrip1")->setCurrentIndex(numSI - 1);
        auto* list = test::child<QComboBox>(&window, "cmbChoix");
        // findText gives -1 for an absent entry, which would leave nothing selected. The
        // comparison that follows stops the run then, before amounts are typed into the wrong
        // sub-section.
        list->setCurrentIndex(list->findText(label + QStringLiteral(" - ") + label));
        QCOMPARE(list->currentText(), label + QStringLiteral(" - ") + label);
        // The button opens a modal window that blocks until it closes, so the typing is passed as
        // a function to run inside it. Its last click closes the window and lets the call return.
        const bool ran = test::click_into_modal(&window, test::child<QPushButton>(&window, "Command2"), [&](QWidget* g) {
            type_box(g, "txt_persmed_b", t.group1.value("persmed_b"));
            type_box(g, "txt_persnonmed_b", t.group1.value("persnonmed_b"));
            // Assisted jobs are entered in section 5 only; elsewhere they stay 0.
            if (test::child<AmountField>(g, "txt_ces")->isEnabled())
                type_box(g, "txt_ces", t.group1.value("ces"));
            test::child<QPushButton>(g, "Command1")->click();
        });
        QVERIFY(ran);
        // The main window must be active again after the modal one closes, because the boxes below
        // are filled by keyboard input.
        QVERIFY(test::show_active(&window));
        type_box(&window, "TxtGroupe2", t.charge.value("groupe2"));
        type_box(&window, "TxtGroupe3", t.charge.value("groupe3"));
        type_box(&window, "TxtGroupe4", t.charge.value("groupe4"));
        type_box(&window, "TxtCredexc", t.charge.value("credexc"));
        type_box(&window, "Txtrepr111", t.charge.value("repr111"));
        type_box(&window, "txtrecsub_aut", t.charge.value("recsubs_aut"));
        type_box(&window, "Txtrecsub_smur", t.charge.value("recsubs_smur"));
        test::child<QPushButton>(&window, "Command1")->click();
    }
}

BalanceData fixture_balance()
{
    // A failed read gives an empty balance and no crash. The callers then fail on the result or on
    // the message they expect.
    const BalanceReadResult read = read_balance_csv(k_balance);
    return read.data.value_or(BalanceData());
}

} // namespace

// Each test builds its own workspaces, so the tests share no database and can run in any order.
// Refusals are checked twice: by the value returned and by the tables left unchanged.
class TestBalanceImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void import_equals_typing_in_the_windows_data();
    void import_equals_typing_in_the_windows();
    void unmapped_refused_unless_partial();
    void too_large_amount_refused();
    void mapping_refusals_data();
    void mapping_refusals();
    void uf_map_follows_a_year_copy();
};

void TestBalanceImport::import_equals_typing_in_the_windows_data()
{
    QTest::addColumn<bool>("windows");
    QTest::newRow("the windows' logic") << false;
    QTest::newRow("the windows") << true;
}

// Two workspaces start from the same prepared state; one is typed into and the other receives the
// import. Afterwards their charge rows, reconciliation amounts and generated tables must be
// identical, which makes the entry windows the reference for the import.
void TestBalanceImport::import_equals_typing_in_the_windows()
{
    QFETCH(bool, windows);
    test::LocaleGuard locale(test::french());

    test::Workspace typed;
    prepare(typed);
    if (windows)
        type_through_windows(typed);
    else
        type_through_logic(typed);
    // The typing helpers fill only charges, so the reconciliation amounts are set by hand: -12
    // from the credit on 60321 and 7 from the debit on 6721. The 7 counts although its UF, X9, is
    // not mapped.
    typed.db().exec(QStringLiteral("UPDATE recollement SET compte603 = -12, compte672 = 7"));
    QVERIFY(typed.ui.shown().isEmpty());

    test::Workspace imported;
    prepare(imported);
    map_fixture_ufs(imported);
    BalancePlan plan;
    // The fourth argument accepts a partial import. Without it the unmapped X9 line would cause a
    // refusal, as the next test shows.
    QCOMPARE(apply_balance_import(imported.state, imported.ui, fixture_balance(), true, &plan), BalanceApply::Applied);
    QCOMPARE(imported.ui.last_text(), QStringLiteral("Balance importée : 4 sous-sections modifiées."));

    QCOMPARE(charge_rows(imported), charge_rows(typed));
    QCOMPARE(dump(imported, QStringLiteral("SELECT * FROM recollement")),
             dump(typed, QStringLiteral("SELECT * FROM recollement")));

    // What the plan said: the totals to the cent, what is not mapped, left out, the remark.
    QCOMPARE(plan.totals_line(), QStringLiteral("Total du fichier : -11529,85 = importé : 2463,15 + hors "
                                                "retraitement : -14000,00 + non affecté : 7,00"));
    QCOMPARE(plan.unmapped_lines(), QStringList{QStringLiteral("UF non affectée : X9 : 7,00")});
    // The two lines left out are 70611 and 731, whose credits of 5000 and 9000 make up the
    // -14000,00 above. With 2463,15 imported and 7,00 unmapped, the sum is the file total of
    // -11529,85.
    QCOMPARE(plan.left_out.size(), 2);
    QCOMPARE(plan.remarks.size(), 1);
    QVERIFY(plan.remarks.first().contains(QStringLiteral("Crédits Exception.")));
    int medecine_changes = 0;
    for (const AmountChange& change : plan.changes)
        if (change.libelle == QStringLiteral("Médecine")) {
            ++medecine_changes;
            if (change.column == QLatin1String("groupe3")) {
                QCOMPARE(change.before, 999.0);
                QCOMPARE(change.after, 40.0);
            }
        }
    // Only ten fields are typed for a sub-section, so a count of 11 means that the plan also lists
    // calculated columns.
    QCOMPARE(medecine_changes, 11);

    // The tables generated afterwards are the same.
    QVERIFY(run_generation(typed.state, typed.ui).complete);
    QVERIFY(run_generation(imported.state, imported.ui).complete);
    const QString cells = QStringLiteral(
        "SELECT numero, ligne, colonne, valeur FROM tableaux ORDER BY numero, ligne, colonne");
    // Two empty results would also compare equal, so this first makes sure that the generation
    // produced a real number of cells.
    QVERIFY(dump(typed, cells).size() > 100);
    QCOMPARE(dump(imported, cells), dump(typed, cells));
}

void TestBalanceImport::unmapped_refused_unless_partial()
{
    test::LocaleGuard locale(test::french());
    test::Workspace ws;
    prepare(ws);
    map_fixture_ufs(ws);
    const QStringList before = charge_rows(ws);
    BalancePlan plan;
    QCOMPARE(apply_balance_import(ws.state, ws.ui, fixture_balance(), false, &plan), BalanceApply::Refused);
    QCOMPARE(ws.ui.last_text(), unmapped_refusal_text());
    QCOMPARE(charge_rows(ws), before);
    // The 1 comes from prepare; the import would have written -12. A refusal must therefore leave
    // the reconciliation amounts alone as well as the charges.
    QCOMPARE(ws.scalar(QStringLiteral("SELECT compte603 FROM recollement")).toDouble(), 1.0);

    // Once the UF is mapped, nothing is left aside.
    QVERIFY(!map_uf(ws.db(), ws.state.finess_courant, ws.state.annee_courante, QStringLiteral(" x9 "),
                    numSSI_of(ws, QStringLiteral("Structure"))));
    // The same plan object is passed again, so the checks below also require that nothing from the
    // refused attempt remains in it.
    QCOMPARE(apply_balance_import(ws.state, ws.ui, fixture_balance(), false, &plan), BalanceApply::Applied);
    QVERIFY(!plan.has_unmapped());
    QCOMPARE(plan.unmapped_total, 0);
}

void TestBalanceImport::too_large_amount_refused()
{
    test::Workspace ws;
    ws.configure();
    QVERIFY(!map_uf(ws.db(), ws.state.finess_courant, ws.state.annee_courante, QStringLiteral("U"),
                    numSSI_of(ws, QStringLiteral("Médecine"))));
    const QStringList before = charge_rows(ws);
    // The reader accepts the amount, as the next check shows; the limit belongs to the import. The
    // first line is acceptable on its own, yet the unchanged rows prove that one excessive amount
    // blocks the whole import.
    const BalanceReadResult read = read_balance_csv("compte;uf;montant\n60211;U;1\n6063;U;3000000000\n");
    QVERIFY(read.data);
    QCOMPARE(apply_balance_import(ws.state, ws.ui, *read.data, false), BalanceApply::Refused);
    QVERIFY(ws.ui.last_text().contains(QStringLiteral("Montant trop élevé")));
    QCOMPARE(charge_rows(ws), before);
}

void TestBalanceImport::mapping_refusals_data()
{
    QTest::addColumn<QString>("libelle");
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("refused");
    QTest::newRow("clinical") << "Chirurgie" << 2024 << false;
    QTest::newRow("SMUR of section 2") << "SMUR" << 2024 << true;
    QTest::newRow("SMUR of section 6") << "Moyens du SMUR" << 2024 << false;
    // The sub-section exists, but in 2023, while the mapping is requested for 2024. That is why
    // the test configures both years.
    QTest::newRow("another year") << "Chirurgie" << 2023 << true;
}

void TestBalanceImport::mapping_refusals()
{
    QFETCH(QString, libelle);
    QFETCH(int, year);
    QFETCH(bool, refused);
    test::Workspace ws;
    ws.configure(QStringLiteral("750000001"), 2023);
    ws.configure(QStringLiteral("750000001"), 2024);
    const int numSSI = ws.scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE annee = ? AND libelle = ?"), {year, libelle})
                           .toInt();
    // Without this check a label that was not found would give 0, and the refusal could come from
    // the missing number instead of the rule being tested.
    QVERIFY(numSSI > 0);
    const std::optional<QString> refusal = map_uf(ws.db(), QStringLiteral("750000001"), 2024, QStringLiteral("u1"), numSSI);
    QCOMPARE(bool(refusal), refused);
    const QList<UfMapping> map = load_uf_map(ws.db(), QStringLiteral("750000001"), 2024);
    // A refused mapping must store nothing, and an accepted one must store a single row whose UF
    // was turned from u1 into U1.
    QCOMPARE(map.size(), refused ? 0 : 1);
    if (!refused)
        QCOMPARE(map.first().uf, QStringLiteral("U1"));
}

void TestBalanceImport::uf_map_follows_a_year_copy()
{
    test::Workspace ws;
    ws.configure(QStringLiteral("750000001"), 2024);
    map_fixture_ufs(ws);
    // Labels are compared because sub-section numbers belong to one year, so a copied map cannot
    // hold the same numbers as its source.
    const auto by_label = [&](qint16 annee) {
        QStringList list;
        for (const UfMapping& m : load_uf_map(ws.db(), QStringLiteral("750000001"), annee))
            list << m.uf + QLatin1Char('=') + m.libelle;
        return list;
    };
    const QStringList map2024 = by_label(2024);
    QCOMPARE(map2024.size(), 5);

    // The last argument asks for a copy of the previous year's breakdown. The 2024 map must come
    // through unchanged, and the copy must hold the same five UFs.
    ws.configure(QStringLiteral("750000001"), 2025, QStringLiteral("Centre hospitalier de test"), true);
    QCOMPARE(by_label(2025), map2024);
    QCOMPARE(by_label(2024), map2024);
    // Equal labels would not reveal a map still pointing at the 2024 sub-sections, so each number
    // is traced back to its year.
    for (const UfMapping& m : load_uf_map(ws.db(), QStringLiteral("750000001"), 2025))
        QCOMPARE(ws.scalar(QStringLiteral("SELECT annee FROM SSI WHERE numSSI = ?"), {m.numSSI}).toInt(), 2025);

    // A default breakdown starts without a map.
    ws.configure(QStringLiteral("750000001"), 2026, QStringLiteral("Centre hospitalier de test"), false);
    QVERIFY(by_label(2026).isEmpty());
}

// The windows rows show real widgets, which need the full application object that this macro
// creates.
QTEST_MAIN(TestBalanceImport)
#include "tst_balance_import.moc"
