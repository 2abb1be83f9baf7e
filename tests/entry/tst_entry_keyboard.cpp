// The entry windows driven with the keyboard alone, as a user meets them: where the focus is
// when a window opens, what typing does there, and the keys that change section.
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "entry/complementary_window.h"
#include "entry/distribution.h"
#include "entry/distribution_window.h"
#include "entry/group1_window.h"
#include "entry/staff_counts.h"
#include "entry/staff_counts_window.h"
#include "gui_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>

using namespace tolka;
using test::child;

namespace {

// Tells open() which window to build; the data rows carry it as an int.
enum class Opened { Group1, StaffCounts, Complementary, Distribution };

struct Year {
    // The decimal separator in the state is set to the comma to agree with the French locale held
    // by the guard.
    Year()
    {
        ws.configure();
        ws.state.separateur_decimal = QLatin1Char(',');
    }
    // The lowest number of a section stands for its first sub-section, the one a window shows when
    // that section is chosen.
    int first_of(int numSI)
    {
        return ws.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE numSI = ?"), {numSI}).toInt();
    }
    test::LocaleGuard locale{test::french()};
    test::Workspace ws;
};

// The window, opened on a stored 5 in the field that has the focus at opening.
std::unique_ptr<QDialog> open(Year& y, Opened opened)
{
    Database& db = y.ws.db();
    WorkingState& state = y.ws.state;
    const int medecine = y.first_of(1);
    switch (opened) {
    case Opened::Group1:
        // An UPDATE changes nothing when the row is absent, so this relies on configure() having
        // prepared the charges.
        db.exec(QStringLiteral("UPDATE charge SET persmed_b = 5 WHERE numSSI = ?"), {medecine});
        return std::make_unique<Group1Window>(state, y.ws.ui, medecine, 1, QStringLiteral("SI 1 - Médecine"));
    case Opened::StaffCounts:
        // The staff rows have to exist before the next statement can put a 5 in them.
        ensure_staff_rows(db, SubsectionKey{state.finess_courant, state.annee_courante, medecine});
        db.exec(QStringLiteral("UPDATE effmed SET ph = 5"));
        return std::make_unique<StaffCountsWindow>(state, y.ws.ui, medecine, 1, QStringLiteral("SI 1 - Médecine"));
    case Opened::Complementary:
        db.exec(QStringLiteral("UPDATE recollement SET medgratuit = 5"));
        return std::make_unique<ComplementaryWindow>(state, y.ws.ui);
    case Opened::Distribution: {
        const int labo = y.first_of(4);
        sync_distribution_pairs(db, state.finess_courant, state.annee_courante, labo);
        db.exec(QStringLiteral("UPDATE ssi_repuo SET nbuo = 5 WHERE nssi2 = (SELECT min(nssi2) FROM ssi_repuo)"));
        // The last argument supplies the declared number through a function, so no charges window
        // is needed behind this one.
        return std::make_unique<DistributionWindow>(state, y.ws.ui, labo, QStringLiteral("SI 4 - Laboratoires"),
                                                    [] { return QStringLiteral("7"); });
    }
    }
    // Reached only for a value outside the enumeration, since each case above returns.
    return nullptr;
}

} // namespace

class TestEntryKeyboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typing_at_opening_replaces_the_value_data();
    void typing_at_opening_replaces_the_value();
    void section_keys_from_a_field_data();
    void section_keys_from_a_field();
    void section_keys_ask_about_unsaved_edits();
    void tabs_reached_with_tab_and_after_smur_refusal();
};

void TestEntryKeyboard::typing_at_opening_replaces_the_value_data()
{
    // The columns give the window, the name of the field focused at opening, and the name of the
    // field that Return should lead to.
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("next");
    QTest::newRow("group 1") << int(Opened::Group1) << "txt_persmed_b"
                             << "txt_persmed_mad_sup";
    QTest::newRow("staff counts") << int(Opened::StaffCounts) << "Txtph"
                                  << "TxtHu";
    QTest::newRow("complementary data") << int(Opened::Complementary) << "Text8"
                                        << "Text1";
    QTest::newRow("distribution") << int(Opened::Distribution) << "Text1_1"
                                  << "Text1_2";
}

// The field focused at opening holds a stored 5: a digit typed at once replaces it, and
// Enter then goes on to the next field.
void TestEntryKeyboard::typing_at_opening_replaces_the_value()
{
    QFETCH(int, opened);
    QFETCH(QString, focused);
    QFETCH(QString, next);
    Year y;
    // Created after the Year and so destroyed before it, as the window works on its state and
    // interface.
    const std::unique_ptr<QDialog> window = open(y, static_cast<Opened>(opened));
    QVERIFY(test::show_active(window.get()));
    QTRY_VERIFY(QApplication::focusWidget());
    // Checked before the cast below, which would give null for a widget that is not a line edit.
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // Sent without clicking or selecting first: the result is 7 only if the stored 5 was already
    // selected, otherwise it would be 57 or 75.
    QTest::keyClick(box, Qt::Key_7);
    QTest::keyClick(box, Qt::Key_Return);
    // The box is read through the saved pointer, because Return has moved the focus to the next
    // field.
    QCOMPARE(field_text(box), QStringLiteral("7"));
    QCOMPARE(QApplication::focusWidget()->objectName(), next);
    QVERIFY(y.ws.ui.shown().isEmpty());
}

void TestEntryKeyboard::section_keys_from_a_field_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Sections count from 1 here, while tab indexes count from 0.
    QTest::addColumn<int>("section");
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << 2;
    QTest::newRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << 2;
    // Qt reports Tab with Shift as Key_Backtab, so that is the key to send. Going back from
    // section 1 arrives at section 6, the last.
    QTest::newRow("Ctrl+Shift+Tab wraps round") << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << 6;
    QTest::newRow("Ctrl+PageUp wraps round") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << 6;
}

// From a field of the first section, the key shows another section's first sub-section and
// puts the focus in its sub-section list, as a user choosing a section goes on to choose there.
void TestEntryKeyboard::section_keys_from_a_field()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, section);
    Year y;
    y.ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 5 WHERE numSSI = ?"), {y.first_of(section)});
    ChargesWindow window(y.ws.state, y.ws.ui);
    QVERIFY(test::show_active(&window));
    auto* groupe2 = child<AmountField>(window, "TxtGroupe2");
    groupe2->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(groupe2->hasFocus());
    QTest::keyClick(groupe2, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(child<QTabBar>(window, "TabStrip1")->currentIndex(), section - 1);
    QVERIFY(child<QLabel>(window, "LblSI")->text().startsWith(QStringLiteral("SI %1").arg(section)));
    QTRY_VERIFY(child<QComboBox>(window, "cmbChoix")->hasFocus());
    QCOMPARE(groupe2->value_text(), QStringLiteral("5"));
    QVERIFY(y.ws.ui.shown().isEmpty());
}

// Changing section with the keyboard asks about the edits as a click on a tab does.
void TestEntryKeyboard::section_keys_ask_about_unsaved_edits()
{
    Year y;
    ChargesWindow window(y.ws.state, y.ws.ui);
    QVERIFY(test::show_active(&window));
    auto* tabs = child<QTabBar>(window, "TabStrip1");
    auto* groupe2 = child<AmountField>(window, "TxtGroupe2");
    test::type_into(groupe2, QStringLiteral("20"));
    // The answers are used in order: the first key press is cancelled and the second one saves.
    y.ws.ui.script({Answer::Cancel, Answer::Yes});
    QTest::keyClick(groupe2, Qt::Key_Tab, Qt::ControlModifier);
    // Cancel must keep both the section and the typed 20, or the edit would be lost.
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(groupe2->value_text(), QStringLiteral("20"));
    QTest::keyClick(groupe2, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(y.ws.ui.texts(), QStringList(2, QStringLiteral("Enregistrer les modifications de cette sous-section ?")));
    // The 20 must be stored under the sub-section being left, not under the one now shown.
    QCOMPARE(y.ws.count(QStringLiteral("charge WHERE numSSI = ? AND groupe2 = 20"), {y.first_of(1)}), 1);
}

// Shift+Tab from the sub-section list reaches the tabs, whose arrow keys change section; the
// SMUR refusal leaves the focus there, so the user gets away with the keyboard.
void TestEntryKeyboard::tabs_reached_with_tab_and_after_smur_refusal()
{
    Year y;
    ChargesWindow window(y.ws.state, y.ws.ui);
    QVERIFY(test::show_active(&window));
    auto* tabs = child<QTabBar>(window, "TabStrip1");
    auto* list = child<QComboBox>(window, "cmbChoix");
    // The sub-section list has the focus at opening, so a single Shift+Tab is enough to reach the
    // tabs.
    QTRY_VERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(tabs->hasFocus());
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 1);
    list->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list->hasFocus());
    const int smur = list->findText(QStringLiteral("SMUR - SMUR"));
    // findText() gives -1 when the entry is missing, and the loop below would then end at once
    // without testing anything.
    QVERIFY(smur > 0);
    // Walks down the list as a user would. Nothing is edited on the way, so the passing entries
    // raise no message.
    while (list->currentIndex() < smur)
        QTest::keyClick(list, Qt::Key_Down);
    // The refusal is the one message expected, and the fields are disabled with it.
    QCOMPARE(y.ws.ui.texts(), QStringList{smur_message()});
    QVERIFY(!child<QGroupBox>(window, "Frame1")->isEnabled());
    // Disabled fields cannot take the focus; with it back on the tabs, an arrow key is enough to
    // leave the sub-section.
    QTRY_VERIFY(tabs->hasFocus());
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 2);
    // The move to section 3 has to undo the disabling, or the fields would stay locked after a
    // refusal.
    QVERIFY(child<QGroupBox>(window, "Frame1")->isEnabled());
}

QTEST_MAIN(TestEntryKeyboard)
#include "tst_entry_keyboard.moc"
