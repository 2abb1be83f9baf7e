/*
 * Drives the charges window through its widgets and checks three results: the text on screen, the
 * messages raised and the columns written to the charge table. A test builds a Charges over its
 * own workspace, changes rows by SQL if it needs other data, and then calls open(), which creates
 * the window on them. Messages go to the workspace's scripted ui, which records them and hands out
 * answers queued beforehand. Tests clear that record between steps where a comparison must see the
 * latest messages alone.
 */
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "entry/entry_widgets.h"
#include "gui_fixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

// The charges window over a configured year, shown and active.
struct Charges {
    explicit Charges(bool french = true) : locale(french ? test::french() : test::english())
    {
        ws.configure();
        // QLocale() is the default locale, here the one the guard has just put in place: a comma
        // for French, a point for English.
        ws.state.separateur_decimal = QLocale().decimalPoint().at(0);
    }
    void open()
    {
        window = std::make_unique<ChargesWindow>(ws.state, ws.ui);
        QVERIFY(test::show_active(window.get()));
    }
    AmountField* field(const char* name) { return child<AmountField>(window.get(), name); }
    QString shown(const char* name) { return child<QLineEdit>(window.get(), name)->text(); }
    void type(const char* name, const QString& text) { test::type_into(field(name), text); }
    void ok() { child<QPushButton>(window.get(), "Command1")->click(); }
    // Sections count from 1 and tabs from 0: section 4 is index 3.
    void select_tab(int section) { child<QTabBar>(window.get(), "TabStrip1")->setCurrentIndex(section - 1); }
    QComboBox* list() { return child<QComboBox>(window.get(), "cmbChoix"); }
    // The text must be the whole list entry, sub-section then type. An unknown one gives -1 from
    // findText() and so deselects the list instead of failing.
    void select_entry(const QString& text) { list()->setCurrentIndex(list()->findText(text)); }
    // A column name cannot be bound as a parameter, so it goes into the text and only numSSI is
    // bound. A NULL converts to 0.0.
    double stored(const char* column, int numSSI)
    {
        return ws.scalar(QStringLiteral("SELECT %1 FROM charge WHERE numSSI = ?").arg(QLatin1String(column)), {numSSI})
            .toDouble();
    }

    // Order matters: the locale is set before the workspace is built, and the window, which was
    // given ws.state and ws.ui, is destroyed before them.
    test::LocaleGuard locale;
    test::Workspace ws;
    std::unique_ptr<ChargesWindow> window;
};

} // namespace

// Qt Test runs these slots in turn; one ending in _data fills the table for the slot it is named
// after, which then runs once per row.
class TestChargesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opens_on_first_section();
    void typing_and_ok_apply_sign_rule_and_totals_data();
    void typing_and_ok_apply_sign_rule_and_totals();
    void new_row_selects_journees();
    void smur_rule_data();
    void smur_rule();
    void check_order_names_first_wrong_field();
    void distribution_button_only_for_sections_4_and_6();
    void same_label_under_two_types();
    void unsaved_edits_question_data();
    void unsaved_edits_question();
    void quitting_with_edits_that_fail_the_check_stays();
    void section_without_subsections();
    void amount_beyond_range_writes_nothing();
};

void TestChargesWindow::opens_on_first_section()
{
    Charges c;
    c.open();
    QCOMPARE(child<QLabel>(c.window.get(), "lblTitre")->text(), c.ws.state.title_line());
    QCOMPARE(child<QLabel>(c.window.get(), "LblSI")->text(), QStringLiteral("SI 1 - Activités cliniques MCO"));
    auto* tabs = child<QTabBar>(c.window.get(), "TabStrip1");
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(5), QStringLiteral("SI 6"));
    QCOMPARE(c.list()->currentText(), QStringLiteral("Médecine - Médecine"));
    QCOMPARE(c.window->get_numSSI(), test::numSSI_of(c.ws, 1, QStringLiteral("Médecine")));
    QCOMPARE(c.window->subtitle(), QStringLiteral("SI 1 - Activités cliniques MCO - Médecine - Médecine"));
}

void TestChargesWindow::typing_and_ok_apply_sign_rule_and_totals_data()
{
    QTest::addColumn<bool>("french");
    QTest::newRow("French") << true;
    QTest::newRow("English") << false;
}

// The figures follow one chain: 100 + 20 + 3 + 4 - 7 = 120 as subtotal, -10 - 5 - 2 = -17 as
// deductions, 120 - 17 = 103 as total, and 103 / 2 units = 51.50 as net cost. The three deductions
// are typed positive and stored negative.
void TestChargesWindow::typing_and_ok_apply_sign_rule_and_totals()
{
    QFETCH(bool, french);
    Charges c(french);
    // Expected texts are written in French ("1 234,50"); `local` gives the locale's form.
    const auto local = [french](QString text) {
        // U+202F, the narrow no-break space, is what the French locale puts between thousands.
        if (french)
            return text.replace(QLatin1Char(' '), QChar(0x202F));
        // Both swaps are made in one pass, so the comma put in for a space is not turned into a
        // point: "1 234,50" gives "1,234.50".
        for (QChar& ch : text)
            ch = ch == QLatin1Char(',') ? QLatin1Char('.') : ch == QLatin1Char(' ') ? QLatin1Char(',') : ch;
        return text;
    };
    // A leftover in groupe2 shows whether Enter selects the field: if it did not, the 20 typed
    // later would join 9999 and the subtotal of 120 would be wrong.
    c.ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 9999 WHERE numSI = 1"));
    c.open();
    const int s = c.window->get_numSSI();
    c.type("TxtGroupe1", QStringLiteral("100"));
    QTest::keyClick(c.field("TxtGroupe1"), Qt::Key_Return);
    QVERIFY(c.field("TxtGroupe2")->hasFocus());
    QCOMPARE(c.shown("TxtGroupe1"), local(QStringLiteral("100,00")));
    // Enter selects the next value: typing replaces it.
    QTest::keyClicks(c.field("TxtGroupe2"), QStringLiteral("20"));
    c.type("TxtGroupe3", QStringLiteral("3"));
    c.type("TxtGroupe4", QStringLiteral("4"));
    c.type("TxtCredexc", QStringLiteral("-7"));
    c.type("Txtrepr111", QStringLiteral("10"));
    c.type("txtrecsub_aut", QStringLiteral("5"));
    c.type("Txtrecsub_smur", QStringLiteral("2"));
    c.type("TxtNbUO", QStringLiteral("2.0")); // "." types the decimal separator
    QCOMPARE(c.field("TxtNbUO")->text(), local(QStringLiteral("2,0")));
    c.ok();
    QVERIFY(c.ws.ui.shown().isEmpty());
    QCOMPARE(c.shown("TxtSstotal"), local(QStringLiteral("120,00")));
    // Shown like its neighbours, right-aligned in the amount format.
    QCOMPARE(c.shown("txtrecsub"), local(QStringLiteral("-17,00")));
    QVERIFY(c.field("txtrecsub")->alignment() & Qt::AlignRight);
    QCOMPARE(c.shown("TxtTotal"), local(QStringLiteral("103,00")));
    QCOMPARE(c.shown("TxtCoutNet"), local(QStringLiteral("51,50")));
    QCOMPARE(c.shown("Txtrepr111"), local(QStringLiteral("-10,00")));
    QCOMPARE(c.stored("repr111", s), -10.0);
    QCOMPARE(c.stored("recsubs_aut", s), -5.0);
    QCOMPARE(c.stored("recsubs_smur", s), -2.0);
    QCOMPARE(c.stored("recsubs", s), -17.0);
    QCOMPARE(c.stored("credexc", s), -7.0);
    QCOMPARE(c.stored("groupe1", s), 100.0);
    QCOMPARE(c.stored("groupe2", s), 20.0);
    QCOMPARE(c.stored("nbuo", s), 2.0);

    c.type("TxtGroupe3", french ? QStringLiteral("1 234.5") : QStringLiteral("1,234.5")); // grouped as typed
    // Typed positive and with a fraction, this one is stored as -12: it takes the minus sign and
    // loses its decimals, while groupe3 keeps 1234.5. The -7 of the first round, already negative,
    // was left alone.
    c.type("TxtCredexc", QStringLiteral("12.40"));
    // Zero units leave nothing to divide by; the net cost must then show 0,00.
    c.type("TxtNbUO", QStringLiteral("0"));
    c.ok();
    QCOMPARE(c.shown("TxtCoutNet"), local(QStringLiteral("0,00")));
    QCOMPARE(c.shown("TxtGroupe3"), local(QStringLiteral("1 234,50")));
    QCOMPARE(c.stored("credexc", s), -12.0);
    QCOMPARE(c.stored("groupe3", s), 1234.5);
}

// A sub-section with no unit chosen yet is offered Journées, and OK stores that choice even though
// the user picked nothing.
void TestChargesWindow::new_row_selects_journees()
{
    Charges c;
    const int s = test::add_subsection(c.ws, 1, 1, QStringLiteral("Nouvelle"));
    // The other rows get Z, so the Journées seen later cannot be carried over from the entry shown
    // before.
    c.ws.db().exec(QStringLiteral("UPDATE charge SET UO = 'Z' WHERE numSSI <> ?"), {s});
    c.open();
    auto* nature = child<QComboBox>(c.window.get(), "CmbnatUO");
    QCOMPARE(nature->currentText(), QStringLiteral("Z"));
    c.select_entry(QStringLiteral("Nouvelle - Médecine"));
    QCOMPARE(nature->currentText(), QStringLiteral("Journées"));
    c.ok();
    QCOMPARE(c.ws.scalar(QStringLiteral("SELECT UO FROM charge WHERE numSSI = ?"), {s}).toString(),
             QStringLiteral("Journées"));
}

// Section 2 entries are blocked when SMUR in capitals stands in the type or in the sub-section's
// own label. Smur is let through, and so is section 6, where the message sends the user.
void TestChargesWindow::smur_rule_data()
{
    QTest::addColumn<int>("section");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("type label SMUR") << 2 << "SMUR - SMUR" << true;
    QTest::newRow("own label") << 2 << "Unité SMUR pédiatrique - Psychiatrie" << true;
    QTest::newRow("other letter case") << 2 << "Smur - Psychiatrie" << false;
    QTest::newRow("section 6") << 6 << "Moyens du SMUR - Moyens du SMUR" << false;
}

void TestChargesWindow::smur_rule()
{
    QFETCH(int, section);
    QFETCH(QString, label);
    QFETCH(bool, blocked);
    Charges c;
    test::add_subsection(c.ws, 2, 1, QStringLiteral("Unité SMUR pédiatrique"));
    test::add_subsection(c.ws, 2, 1, QStringLiteral("Smur"));
    const int psychiatry = test::numSSI_of(c.ws, 2, QStringLiteral("Psychiatrie"));
    // 456 marks the sub-section visited just before the refusal. It must be neither left in the
    // boxes nor overwritten by OK.
    c.ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 456 WHERE numSSI = ?"), {psychiatry});
    c.open();
    c.select_tab(section);
    c.select_entry(QStringLiteral("Psychiatrie - Psychiatrie"));
    c.ws.ui.clear();
    c.select_entry(label);
    QCOMPARE(c.list()->currentText(), label);
    auto* frame = child<QGroupBox>(c.window.get(), "Frame1");
    QCOMPARE(frame->isEnabled(), !blocked);
    if (blocked) {
        QCOMPARE(c.ws.ui.texts(),
                 QStringList{QStringLiteral(
                     "Vous ne pouvez pas saisir de charges pour cette SI. Elles doivent être saisies en SI 6")});
        QCOMPARE(c.ws.ui.shown().first().icon, Icon::Information);
        // Nothing of the previous sub-section shows under this one's title, and OK saves nothing.
        QCOMPARE(c.shown("TxtGroupe2"), QString());
        c.ok();
        QCOMPARE(c.stored("groupe2", psychiatry), 456.0);
        // Another tab gives the area back.
        c.select_tab(1);
        QVERIFY(frame->isEnabled());
    } else {
        QVERIFY(c.ws.ui.shown().isEmpty());
    }
}

// The message names the field tested first, not the one typed first: the units come before groupe
// 2, and so does txtrecsub_aut. The valid 55 in groupe 1 must stay unsaved, since the checks come
// before any write.
void TestChargesWindow::check_order_names_first_wrong_field()
{
    Charges c;
    c.open();
    const int s = c.window->get_numSSI();
    c.type("TxtGroupe1", QStringLiteral("55"));
    c.type("TxtGroupe2", QStringLiteral("abc"));
    c.field("TxtNbUO")->set_value_text(QString());
    c.ok();
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Champ Nombre d'UO non numérique. Veuillez corriger.")});
    // Focus may move only once events are processed, hence the waiting form of the check.
    QTRY_VERIFY(c.field("TxtNbUO")->hasFocus());
    QCOMPARE(c.stored("groupe1", s), 0.0);
    c.type("TxtNbUO", QStringLiteral("1"));
    c.ws.ui.clear();
    c.ok();
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Champ groupe 2 non numérique. Veuillez corriger.")});
    QCOMPARE(c.stored("groupe1", s), 0.0);
    // "Autre  Gr.III et IV " is tested first, and named.
    c.field("txtrecsub_aut")->set_value_text(QStringLiteral("x"));
    c.ws.ui.clear();
    c.ok();
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Champ Autre Gr.III et IV non numérique. Veuillez corriger.")});
}

// isVisible() is true only in a window that is shown, so open() has to come first. Going through
// the sections in order also tests hiding the button again, at 5 after 4.
void TestChargesWindow::distribution_button_only_for_sections_4_and_6()
{
    Charges c;
    c.open();
    auto* repuo = child<QPushButton>(c.window.get(), "BtnRepuo");
    QVERIFY(!repuo->isVisible());
    for (int section = 1; section <= 6; ++section) {
        c.select_tab(section);
        QCOMPARE(repuo->isVisible(), section == 4 || section == 6);
        QCOMPARE(child<QLabel>(c.window.get(), "LblSI")->text().left(4), QStringLiteral("SI %1").arg(section));
    }
}

// Equal labels must still lead to separate numSSI values. The three amounts differ so that a
// figure saved under the wrong sub-section is seen.
void TestChargesWindow::same_label_under_two_types()
{
    Charges c;
    const int a = test::add_subsection(c.ws, 1, 1, QStringLiteral("Pédiatrie"));
    const int b = test::add_subsection(c.ws, 1, 2, QStringLiteral("Pédiatrie"));
    // A label holding " - " is not cut at it.
    const int n = test::add_subsection(c.ws, 1, 1, QStringLiteral("Pédiatrie - Néonatalogie"));
    c.open();
    // A lookup that cut this entry at its first " - " would look for plain Pédiatrie and miss n.
    c.select_entry(QStringLiteral("Pédiatrie - Néonatalogie - Médecine"));
    QCOMPARE(c.window->get_numSSI(), n);
    c.type("TxtGroupe2", QStringLiteral("333"));
    c.ok();
    c.select_entry(QStringLiteral("Pédiatrie - Médecine"));
    c.type("TxtGroupe2", QStringLiteral("111"));
    c.ok();
    c.select_entry(QStringLiteral("Pédiatrie - Chirurgie"));
    QCOMPARE(c.window->get_numSSI(), b);
    QCOMPARE(c.field("TxtGroupe2")->value_text(), QStringLiteral("0"));
    c.type("TxtGroupe2", QStringLiteral("222"));
    c.ok();
    QCOMPARE(c.stored("groupe2", a), 111.0);
    QCOMPARE(c.stored("groupe2", b), 222.0);
    QCOMPARE(c.stored("groupe2", n), 333.0);
    c.select_entry(QStringLiteral("Pédiatrie - Médecine"));
    QCOMPARE(c.field("TxtGroupe2")->value_text(), QStringLiteral("111"));
    QVERIFY(c.ws.ui.shown().isEmpty());
}

namespace {
// How the user leaves the record.
enum Leave { OtherEntry, OtherTab, Quitter, CloseBox };
} // namespace

// Yes saves and goes, No goes without saving, Cancel stays with the edits. The enums travel as
// int, which a table column takes without registering a type.
void TestChargesWindow::unsaved_edits_question_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("leave");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<double>("stored");
    QTest::newRow("yes, other entry") << int(Answer::Yes) << int(OtherEntry) << true << 77.0;
    QTest::newRow("no, other entry") << int(Answer::No) << int(OtherEntry) << true << 0.0;
    QTest::newRow("cancel, other entry") << int(Answer::Cancel) << int(OtherEntry) << false << 0.0;
    QTest::newRow("yes, other tab") << int(Answer::Yes) << int(OtherTab) << true << 77.0;
    QTest::newRow("no, other tab") << int(Answer::No) << int(OtherTab) << true << 0.0;
    QTest::newRow("cancel, other tab") << int(Answer::Cancel) << int(OtherTab) << false << 0.0;
    QTest::newRow("yes, Quitter") << int(Answer::Yes) << int(Quitter) << true << 77.0;
    QTest::newRow("no, Quitter") << int(Answer::No) << int(Quitter) << true << 0.0;
    QTest::newRow("cancel, Quitter") << int(Answer::Cancel) << int(Quitter) << false << 0.0;
    QTest::newRow("yes, close box") << int(Answer::Yes) << int(CloseBox) << true << 77.0;
    QTest::newRow("cancel, close box") << int(Answer::Cancel) << int(CloseBox) << false << 0.0;
}

void TestChargesWindow::unsaved_edits_question()
{
    QFETCH(int, answer);
    QFETCH(int, leave);
    QFETCH(bool, moved);
    QFETCH(double, stored);
    Charges c;
    c.open();
    const int s = c.window->get_numSSI();
    // Moving without edits asks nothing.
    c.select_entry(QStringLiteral("Chirurgie - Chirurgie"));
    c.select_entry(QStringLiteral("Médecine - Médecine"));
    QVERIFY(c.ws.ui.shown().isEmpty());

    c.type("TxtGroupe3", QStringLiteral("77"));
    // Queued before leaving, because the question is asked and answered inside the action that
    // follows.
    c.ws.ui.script({static_cast<Answer>(answer)});
    switch (leave) {
    case OtherEntry: c.select_entry(QStringLiteral("Chirurgie - Chirurgie")); break;
    case OtherTab: c.select_tab(3); break;
    case Quitter: child<QPushButton>(c.window.get(), "btnquit")->click(); break;
    default: c.window->close();
    }
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Enregistrer les modifications de cette sous-section ?")});
    QCOMPARE(c.stored("groupe3", s), stored);
    // Closing does not change the record, so there moved means that the window has gone.
    if (leave == Quitter || leave == CloseBox) {
        QCOMPARE(!c.window->isVisible(), moved);
    } else {
        QCOMPARE(c.window->get_numSSI() != s, moved);
        // A refused change of tab must also put the tab bar back on 0; section 3 is index 2.
        QCOMPARE(child<QTabBar>(c.window.get(), "TabStrip1")->currentIndex(), leave == OtherTab && moved ? 2 : 0);
    }
    if (!moved)
        QCOMPARE(c.field("TxtGroupe3")->value_text(), QStringLiteral("77"));
}

// Yes starts a save, the check on groupe 4 stops it, and the quit is dropped with it. Answering No
// skips the check, so the same wrong text no longer holds the window.
void TestChargesWindow::quitting_with_edits_that_fail_the_check_stays()
{
    Charges c;
    c.open();
    c.type("TxtGroupe4", QStringLiteral("4x"));
    // One answer for two boxes: the second only informs.
    c.ws.ui.script({Answer::Yes});
    child<QPushButton>(c.window.get(), "btnquit")->click();
    QCOMPARE(c.ws.ui.texts(), QStringList({QStringLiteral("Enregistrer les modifications de cette sous-section ?"),
                                           QStringLiteral("Champ Groupe 4 non numérique. Veuillez corriger.")}));
    QVERIFY(c.window->isVisible());
    c.ws.ui.clear();
    c.ws.ui.script({Answer::No});
    c.window->close();
    QVERIFY(!c.window->isVisible());
    QCOMPARE(c.ws.ui.shown().size(), 1);
}

// Without SSI rows, section 3 keeps its tab but has no entry: numSSI is -1 and the boxes are
// blank, not 0. OK and btnEff then give no message and add no row.
void TestChargesWindow::section_without_subsections()
{
    Charges c;
    c.ws.db().exec(QStringLiteral("DELETE FROM SSI WHERE numSI = 3"));
    c.open();
    c.select_tab(3);
    QCOMPARE(c.list()->count(), 0);
    QCOMPARE(c.window->get_numSSI(), -1);
    QCOMPARE(c.field("TxtGroupe1")->value_text(), QString());
    // Nothing to enter: the boxes take no typing.
    auto* frame = child<QGroupBox>(c.window.get(), "Frame1");
    QVERIFY(!frame->isEnabled());
    c.ok();
    child<QPushButton>(c.window.get(), "btnEff")->click();
    QVERIFY(c.ws.ui.shown().isEmpty());
    QCOMPARE(c.ws.count(QStringLiteral("effmed")), 0);
    c.select_tab(1);
    QVERIFY(frame->isEnabled());
    QCOMPARE(c.field("TxtGroupe1")->value_text(), QStringLiteral("0"));
}

// 3000000000 is a number, so it passes the numeric check and is refused for its size. The valid 5
// in groupe 2 is held back too: one amount out of range stops the whole record.
void TestChargesWindow::amount_beyond_range_writes_nothing()
{
    Charges c;
    c.open();
    const int s = c.window->get_numSSI();
    c.type("TxtGroupe2", QStringLiteral("5"));
    c.type("TxtGroupe1", QStringLiteral("3000000000"));
    c.ok();
    QCOMPARE(c.ws.ui.texts(), QStringList{QStringLiteral("Montant trop élevé : Groupe 1.")});
    QCOMPARE(c.ws.ui.shown().first().icon, Icon::Critical);
    QCOMPARE(c.stored("groupe2", s), 0.0);
    QCOMPARE(c.stored("groupe1", s), 0.0);
}

// The class is declared in a .cpp file, so the code moc generates for it must be included below
// for the program to link.
QTEST_MAIN(TestChargesWindow)
#include "tst_charges_window.moc"
