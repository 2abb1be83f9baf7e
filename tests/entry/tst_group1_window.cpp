/*
 * Opens the group-1 detail window from the charges window on a test workspace, types into it, and
 * checks the total handed back as well as the row stored in the charge table. A test prepares the
 * row with SQL if it needs stored values, opens a section and entry, then passes a lambda that
 * runs inside the modal window; checks on the charges window and the database follow once that
 * window has closed. Messages go to a scripted interface, so answers must be queued before the
 * action that asks for them.
 */
#include "core/numbers.h"
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "entry/entry_widgets.h"
#include "gui_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

// Types into a box of `window` and presses Enter, which moves on and leaves the box.
void type(QWidget* window, const char* name, const QString& text)
{
    auto* box = child<AmountField>(window, name);
    test::type_into(box, text);
    // Leaving the box is what starts its check and the computation of the totals, so text typed
    // without this key would not reach them yet.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!box->hasFocus());
}

// Reads the plain value, not the text shown, so comparisons need no group separators or padded
// decimals: "1440" whatever the format.
QString value(QWidget* window, const char* name)
{
    return child<AmountField>(window, name)->value_text();
}

// Fills both staff blocks with amounts that give each field its own effect on the result. Medical:
// 1000 - 100 + 50 + 20 - 30 = 940. Non-medical: 500 - 40 + 10 - 5 = 465. Together they make 1405,
// to which the caller's assisted jobs are added.
void type_example(QWidget* w)
{
    type(w, "txt_persmed_b", QStringLiteral("1000"));
    type(w, "txt_persmed_mad_ded", QStringLiteral("100"));
    type(w, "txt_persmed_mad_sup", QStringLiteral("50"));
    type(w, "txt_persmed_hon", QStringLiteral("20"));
    type(w, "txt_recsubsmed", QStringLiteral("30"));
    // Retried because the total may be computed after the focus change has been handled, not
    // within the key press.
    QTRY_COMPARE(value(w, "txt_persmed"), QStringLiteral("940"));
    type(w, "txt_persnonmed_b", QStringLiteral("500"));
    type(w, "txt_persnmed_mad_ded", QStringLiteral("40"));
    type(w, "txt_persnmed_mad_sup", QStringLiteral("10"));
    type(w, "txt_recsubsnonm", QStringLiteral("5"));
    QTRY_COMPARE(value(w, "txt_persnonmed"), QStringLiteral("465"));
}

// Holds the workspace and the charges window for one test. Members are destroyed in reverse order,
// so the window goes before the workspace it refers to, and the locale is restored last.
struct Charges {
    Charges()
    {
        ws.configure();
        // Has to agree with the French locale of the guard, since the tests write decimals and
        // compare texts on that basis.
        ws.state.separateur_decimal = QLatin1Char(',');
    }
    // `section` counts from 1 as in the database, while the tab bar counts from 0. `entry` must
    // match the list text exactly: findText gives -1 otherwise, and the list is left with nothing
    // selected.
    void open(int section, const QString& entry)
    {
        window = std::make_unique<ChargesWindow>(ws.state, ws.ui);
        QVERIFY(test::show_active(window.get()));
        child<QTabBar>(window.get(), "TabStrip1")->setCurrentIndex(section - 1);
        auto* list = child<QComboBox>(window.get(), "cmbChoix");
        list->setCurrentIndex(list->findText(entry));
    }
    // Opens the group-1 window with its button and runs `step` in it.
    void group1(std::function<void(QWidget*)> step)
    {
        // The click enters the modal window and comes back after it has closed, so `step` has to
        // be handed over beforehand. If `step` leaves edits in an open window, closing it asks a
        // question and needs a scripted answer.
        QVERIFY(test::click_into_modal(window.get(), child<QPushButton>(window.get(), "Command2"), step));
    }
    test::LocaleGuard locale{test::french()};
    test::Workspace ws;
    std::unique_ptr<ChargesWindow> window;
};

} // namespace

class TestGroup1Window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ok_writes_and_hands_back_the_total();
    void assisted_jobs_only_in_section_5();
    void amount_beyond_range_writes_nothing();
    void leaving_a_wrong_field_is_refused();
    void captions_and_field_names_spelled_right();
    void typing_after_enter_replaces_the_next_value();
    void leaving_untouched_keeps_the_total_data();
    void leaving_untouched_keeps_the_total();
    void leaving_after_an_edit_data();
    void leaving_after_an_edit();
};

void TestGroup1Window::ok_writes_and_hands_back_the_total()
{
    Charges c;
    const int s = test::numSSI_of(c.ws, 1, QStringLiteral("Chirurgie"));
    // Assisted jobs cannot be typed in section 1, so the 35 is stored beforehand; it must still
    // count in the total.
    c.ws.db().exec(QStringLiteral("UPDATE charge SET ces = 35 WHERE numSSI = ?"), {s});
    c.open(1, QStringLiteral("Chirurgie - Chirurgie"));
    // A charge typed before opening the detail is still there, unsaved, on return.
    test::type_into(child<AmountField>(c.window.get(), "TxtGroupe2"), QStringLiteral("20"));
    c.group1([&](QWidget* w) {
        QCOMPARE(w->objectName(), QStringLiteral("frmchgpe1"));
        QCOMPARE(child<QLabel>(w, "Lbltitre2")->text(),
                 QStringLiteral("SI 1 - Activités cliniques MCO - Chirurgie - Chirurgie"));
        QVERIFY(!child<AmountField>(w, "txt_ces")->isEnabled());
        QCOMPARE(value(w, "txt_ces"), QStringLiteral("35"));
        type_example(w);
        // 940 + 465 + 35 = 1440: the disabled field takes part in the sum.
        QTRY_COMPARE(value(w, "txt_groupe1"), QStringLiteral("1440"));
        child<QPushButton>(w, "Command1")->click();
        QVERIFY(!w->isVisible());
    });
    QVERIFY(c.ws.ui.shown().isEmpty());
    QCOMPARE(child<AmountField>(c.window.get(), "TxtGroupe1")->value_text(), QStringLiteral("1440"));
    QCOMPARE(child<AmountField>(c.window.get(), "TxtGroupe2")->value_text(), QStringLiteral("20"));
    // The detail's OK writes its own columns and groupe1 at once. groupe2 is still 0 here because
    // the 20 typed in the charges window has not been saved.
    QCOMPARE(c.ws.count(QStringLiteral("charge WHERE numSSI = ? AND groupe1 = 1440 AND groupe2 = 0 AND persmed = 940 AND "
                                       "persnonmed = 465 AND persmed_b = 1000 AND recsubs_pnmed = 5"),
                        {s}),
             1);
    // The charges window's OK now adds groupe2 = 20 and must leave the detail columns, such as
    // persmed = 940, as the detail window wrote them.
    child<QPushButton>(c.window.get(), "Command1")->click();
    QCOMPARE(
        c.ws.count(QStringLiteral("charge WHERE numSSI = ? AND groupe1 = 1440 AND groupe2 = 20 AND persmed = 940"), {s}), 1);
    // The charges row holds the total already: leaving it asks nothing.
    child<QComboBox>(c.window.get(), "cmbChoix")->setCurrentIndex(0);
    QVERIFY(c.ws.ui.shown().isEmpty());
}

void TestGroup1Window::assisted_jobs_only_in_section_5()
{
    Charges c;
    c.open(5, QStringLiteral("Logistique générale - Logistique générale"));
    c.group1([&](QWidget* w) {
        QVERIFY(child<AmountField>(w, "txt_ces")->isEnabled());
        type(w, "txt_ces", QStringLiteral("35"));
        // No other detail was entered, so the total equals the assisted jobs alone.
        QTRY_COMPARE(value(w, "txt_groupe1"), QStringLiteral("35"));
        child<QPushButton>(w, "Command1")->click();
    });
    QCOMPARE(c.ws.count(QStringLiteral("charge WHERE numSI = 5 AND ces = 35 AND groupe1 = 35")), 1);
}

// The range message shown on leaving a field does not let a later OK write the amount.
void TestGroup1Window::amount_beyond_range_writes_nothing()
{
    Charges c;
    c.open(5, QStringLiteral("Logistique générale - Logistique générale"));
    c.group1([&](QWidget* w) {
        type(w, "txt_ces", QStringLiteral("3000000000"));
        QTRY_COMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Montant trop élevé : Total emplois aidés.")});
        // Clearing the first message proves that the identical one below comes from OK and not
        // from leaving the field.
        c.ws.ui.clear();
        c.ws.ui.script({Answer::No}); // closes the window after the refused OK
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Montant trop élevé : Total emplois aidés.")});
        QCOMPARE(c.ws.ui.shown().first().icon, Icon::Critical);
        QVERIFY(w->isVisible());
    });
    QCOMPARE(c.ws.count(QStringLiteral("charge WHERE ces <> 0")), 0);
}

void TestGroup1Window::leaving_a_wrong_field_is_refused()
{
    Charges c;
    c.open(1, QStringLiteral("Médecine - Médecine"));
    c.group1([&](QWidget* w) {
        type(w, "txt_persmed_b", QStringLiteral("1000"));
        QTRY_COMPARE(value(w, "txt_persmed"), QStringLiteral("1000"));
        // The second character is the letter O, not a zero, so the text is not a number.
        type(w, "txt_persmed_hon", QStringLiteral("2O"));
        QTRY_COMPARE(c.ws.ui.texts(),
                     QStringList{QStringLiteral("Champ Reconstitution d'honoraires non numérique. Veuillez corriger.")});
        // type() has just verified that the box lost the focus; it is given back later through the
        // event loop, hence the retry.
        QTRY_VERIFY(child<AmountField>(w, "txt_persmed_hon")->hasFocus());
        // The refused text does not reach the computation: the total stays at the last good
        // result.
        QCOMPARE(value(w, "txt_persmed"), QStringLiteral("1000"));
        // OK checks again and writes nothing.
        c.ws.ui.clear();
        child<QPushButton>(w, "Command1")->click();
        QCOMPARE(c.ws.ui.texts(),
                 QStringList{QStringLiteral("Champ Reconstitution d'honoraires non numérique. Veuillez corriger.")});
        QVERIFY(w->isVisible());
        // Two wrong fields in a row: the focus given back does not check the next one.
        c.ws.ui.clear();
        // This is the field Enter goes to from txt_persmed_b. Emptied, it is wrong as well, so
        // giving the focus back leaves a second faulty field.
        child<AmountField>(w, "txt_persmed_mad_sup")->set_value_text(QString());
        type(w, "txt_persmed_b", QStringLiteral("x"));
        QTRY_VERIFY(child<AmountField>(w, "txt_persmed_b")->hasFocus());
        // Leaves time for a late second message to appear; without the wait the comparison below
        // could pass too early.
        QTest::qWait(20);
        QCOMPARE(c.ws.ui.texts(),
                 QStringList{QStringLiteral("Champ Total charges brutes non numérique. Veuillez corriger.")});
        c.ws.ui.clear();
        // Answers the question asked when the window closes with its edits unsaved.
        c.ws.ui.script({Answer::No});
    });
    QCOMPARE(c.ws.count(QStringLiteral("charge WHERE persmed_b <> 0")), 0);
}

// Enter selects the next field's value; the computation run on leaving the previous field
// must keep that selection, so that what is typed replaces the value.
void TestGroup1Window::typing_after_enter_replaces_the_next_value()
{
    Charges c;
    const int s = test::numSSI_of(c.ws, 1, QStringLiteral("Médecine"));
    // Stored so that the next field holds 50 when Enter reaches it. The first total is then 1000 -
    // 100 + 50 = 950.
    c.ws.db().exec(QStringLiteral("UPDATE charge SET med_suppl_mad = 50, med_ded_mad = 100 WHERE numSSI = ?"), {s});
    c.open(1, QStringLiteral("Médecine - Médecine"));
    c.group1([&](QWidget* w) {
        c.ws.ui.script({Answer::No}); // closes the window should a step fail
        type(w, "txt_persmed_b", QStringLiteral("1000"));
        auto* sup = child<AmountField>(w, "txt_persmed_mad_sup");
        QVERIFY(sup->hasFocus());
        // Waiting here puts the computation between the selection made by Enter and the typing
        // below, which is the order under test.
        QTRY_COMPARE(value(w, "txt_persmed"), QStringLiteral("950"));
        // With the selection kept, 60 replaces 50 and the total becomes 960. With the selection
        // lost, the digits would be added to the 50 already there.
        QTest::keyClicks(sup, QStringLiteral("60"));
        QTest::keyClick(sup, Qt::Key_Return);
        QTRY_COMPARE(value(w, "txt_persmed"), QStringLiteral("960"));
        QCOMPARE(value(w, "txt_persmed_mad_sup"), QStringLiteral("60"));
        child<QPushButton>(w, "Command1")->click();
    });
    // Also shows that the answer queued as a precaution was not needed.
    QVERIFY(c.ws.ui.shown().isEmpty());
    QCOMPARE(c.ws.count(QStringLiteral("charge WHERE numSSI = ? AND med_suppl_mad = 60 AND persmed = 960"), {s}), 1);
}

void TestGroup1Window::leaving_untouched_keeps_the_total_data()
{
    QTest::addColumn<int>("way");
    // Adds one row per way of leaving; the empty function means that no column follows `way`.
    test::add_ways("", [](QTestData&) {});
}

// A stored total whose detail was never entered: opening the detail and leaving it, focus
// still in the field focused at opening, changes neither "Groupe 1" nor the stored row.
void TestGroup1Window::leaving_untouched_keeps_the_total()
{
    QFETCH(int, way);
    Charges c;
    const int s = test::numSSI_of(c.ws, 1, QStringLiteral("Médecine"));
    // The detail columns do not add up to this figure, so a total recomputed on opening or leaving
    // would overwrite 300000 and be noticed.
    c.ws.db().exec(QStringLiteral("UPDATE charge SET groupe1 = 300000 WHERE numSSI = ?"), {s});
    c.open(1, QStringLiteral("Médecine - Médecine"));
    c.group1([&](QWidget* w) {
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txt_persmed_b"));
        test::leave(w, static_cast<test::Way>(way), "Command2");
        QVERIFY(!w->isVisible());
    });
    QVERIFY(c.ws.ui.shown().isEmpty());
    QCOMPARE(child<AmountField>(c.window.get(), "TxtGroupe1")->value_text(), QStringLiteral("300000"));
    // Saving from the charges window must write back the same total, not one derived from the
    // empty detail.
    child<QPushButton>(c.window.get(), "Command1")->click();
    QCOMPARE(c.ws.scalar(QStringLiteral("SELECT groupe1 FROM charge WHERE numSSI = ?"), {s}).toDouble(), 300000.0);
}

// Each row gives the answer and what must be stored afterwards. Yes: the 1000 typed becomes the
// gross amount and, being the sole detail, the total. No: the total stays 300000 and the gross
// amount 0. The functions append their values in the order of the columns after `way`.
void TestGroup1Window::leaving_after_an_edit_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<double>("groupe1");
    QTest::addColumn<double>("persmed_b");
    test::add_ways(", Oui", [](QTestData& row) { row << int(Answer::Yes) << 1000.0 << 1000.0; });
    test::add_ways(", Non", [](QTestData& row) { row << int(Answer::No) << 300000.0 << 0.0; });
}

// An edit left in the focused field counts; Oui writes the detail and hands its total back,
// Non discards it and the charges window keeps the total it had; Annuler stays.
void TestGroup1Window::leaving_after_an_edit()
{
    QFETCH(int, way);
    QFETCH(int, answer);
    QFETCH(double, groupe1);
    QFETCH(double, persmed_b);
    Charges c;
    const int s = test::numSSI_of(c.ws, 1, QStringLiteral("Médecine"));
    c.ws.db().exec(QStringLiteral("UPDATE charge SET groupe1 = 300000 WHERE numSSI = ?"), {s});
    c.open(1, QStringLiteral("Médecine - Médecine"));
    c.group1([&](QWidget* w) {
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txt_persmed_b"));
        // No Enter follows, so the edit is still in the focused field when the window is left.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1000"));
        // One answer for each of the two attempts: Cancel keeps the window open with its edit, and
        // the row's answer then closes it.
        c.ws.ui.script({Answer::Cancel, static_cast<Answer>(answer)});
        test::leave(w, static_cast<test::Way>(way), "Command2");
        QVERIFY(w->isVisible());
        test::leave(w, static_cast<test::Way>(way), "Command2");
        QVERIFY(!w->isVisible());
    });
    // The same question twice: cancelling the first time must not make the second attempt close
    // silently.
    QCOMPARE(c.ws.ui.texts(), QStringList(2, QStringLiteral("Enregistrer les modifications de cette sous-section ?")));
    QCOMPARE(child<AmountField>(c.window.get(), "TxtGroupe1")->value_text(), plain_text(groupe1));
    QCOMPARE(c.ws.scalar(QStringLiteral("SELECT persmed_b FROM charge WHERE numSSI = ?"), {s}).toDouble(), persmed_b);
    QCOMPARE(c.ws.scalar(QStringLiteral("SELECT groupe1 FROM charge WHERE numSSI = ?"), {s}).toDouble(), groupe1);
    // The charges window has nothing of its own to ask about, and its OK keeps that total.
    c.ws.ui.clear();
    // Changing entry would ask about unsaved changes if the total handed back counted as an edit
    // of the charges window.
    child<QComboBox>(c.window.get(), "cmbChoix")->setCurrentIndex(1);
    QVERIFY(c.ws.ui.shown().isEmpty());
    child<QComboBox>(c.window.get(), "cmbChoix")->setCurrentIndex(0);
    child<QPushButton>(c.window.get(), "Command1")->click();
    QCOMPARE(c.ws.scalar(QStringLiteral("SELECT groupe1 FROM charge WHERE numSSI = ?"), {s}).toDouble(), groupe1);
}

void TestGroup1Window::captions_and_field_names_spelled_right()
{
    Charges c;
    c.open(1, QStringLiteral("Médecine - Médecine"));
    // Nothing is edited, so the window can close without a scripted answer.
    c.group1([&](QWidget* w) {
        QStringList captions;
        for (const QLabel* label : w->findChildren<QLabel*>())
            captions << label->text();
        QVERIFY(captions.contains(QStringLiteral("Reconstitution d'honoraires")));
        for (const char* name : {"txt_recsubsmed", "txt_recsubsnonm"})
            QCOMPARE(display_name(child<AmountField>(w, name)), QStringLiteral("Autres recettes subsidiaires Groupe 1"));
    });
}

QTEST_MAIN(TestGroup1Window)
#include "tst_group1_window.moc"
