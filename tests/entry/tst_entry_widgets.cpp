/*
 * Drives amount boxes and the entry-key handling with simulated key presses, then checks the text
 * shown, the value held and where the focus goes. A box shows a numeric value plain while it has
 * the focus and formatted once it has lost it, so the tests move the focus and compare both texts.
 * The locale guard comes first in each test, because the expected separators depend on the locale.
 * The QTRY checks let the event loop deliver focus and popup changes before comparing.
 */
#include "core/scripted_ui.h"
#include "entry/entry_widgets.h"
#include "support/workspace.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace tolka;

namespace {

// A window with two amount boxes and a plain box, watched by the entry keys.
struct Form {
    // Ends with the focus in `first`, so a test starts with that box plain and `second` formatted.
    // The wait for an active window comes before setFocus, since a widget gets the keyboard focus
    // only in an active window.
    explicit Form(QChar separator)
    {
        auto* layout = new QVBoxLayout(&window);
        first = new AmountField(QStringLiteral("first"), QStringLiteral("Groupe 1"), &window);
        second = new AmountField(QStringLiteral("second"), QStringLiteral("Groupe 2"), &window);
        plain = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        layout->addWidget(plain);
        new EntryKeys(&window, separator);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
    }
    // Owns the layout and the three boxes as their parent, so the pointers below stay valid as
    // long as the Form lives and must not be deleted.
    QDialog window;
    AmountField* first;
    AmountField* second;
    QLineEdit* plain;
};

} // namespace

class TestEntryWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enter_moves_on_and_dot_types_separator_data();
    void enter_moves_on_and_dot_types_separator();
    void amount_shows_format_only_without_focus();
    void whole_format_keeps_decimals_data();
    void whole_format_keeps_decimals();
    void failing_check_puts_focus_back();
    void popup_keeps_text_and_selection();
};

void TestEntryWidgets::enter_moves_on_and_dot_types_separator_data()
{
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("comma separator") << true << "12,5" << QString(QStringLiteral("12,50"));
    QTest::newRow("dot separator") << false << "12.5" << QString(QStringLiteral("12.50"));
}

// The keys sent are 12.5 in both rows. With the comma separator the box must hold 12,5 while
// typing and show 12,50 after Enter, while value_text() still gives 12,5.
void TestEntryWidgets::enter_moves_on_and_dot_types_separator()
{
    QFETCH(bool, french);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    test::LocaleGuard locale(french ? test::french() : test::english());
    Form form(french ? QLatin1Char(',') : QLatin1Char('.'));
    QTest::keyClicks(form.first, QStringLiteral("12.5"));
    QCOMPARE(form.first->text(), typed);
    QTest::keyClick(form.first, Qt::Key_Return);
    QVERIFY(form.second->hasFocus());
    QCOMPARE(form.first->value_text(), typed);
    QCOMPARE(form.first->text(), shown);
    // The keypad Enter must act like Return, and an empty box stays empty on leaving instead of
    // showing a formatted zero.
    QTest::keyClick(form.second, Qt::Key_Enter);
    QVERIFY(form.plain->hasFocus());
    QCOMPARE(form.second->text(), QString());
    // A bare QLineEdit would keep the dot, so the comma expected here has to come from the keys
    // object watching the window.
    QTest::keyClicks(form.plain, QStringLiteral("3.25"));
    QCOMPARE(form.plain->text(), french ? QStringLiteral("3,25") : QStringLiteral("3.25"));
}

void TestEntryWidgets::amount_shows_format_only_without_focus()
{
    test::LocaleGuard locale(test::french());
    Form form(QLatin1Char(','));
    // The focus is in `first`, so this value is formatted at once: 1234567,5 gains group
    // separators and a second decimal.
    form.second->set_value_text(QStringLiteral("1234567,5"));
    const QString group(QChar(0x202F));
    QCOMPARE(form.second->text(), QStringLiteral("1") + group + QStringLiteral("234") + group + QStringLiteral("567,50"));
    form.second->setFocus();
    QTRY_VERIFY(form.second->hasFocus());
    QCOMPARE(form.second->text(), QStringLiteral("1234567,5"));
    // Given the focus other than by a click, it selects its value: typing replaces it.
    QCOMPARE(form.second->selectedText(), QStringLiteral("1234567,5"));
    QTest::keyClicks(form.second, QStringLiteral("12abc"));
    form.first->setFocus();
    QTRY_VERIFY(form.first->hasFocus());
    // Text that is not a number is kept as typed when the focus leaves, so the user can correct
    // it.
    QCOMPARE(form.second->text(), QStringLiteral("12abc"));
    // A value set while the box has the focus is shown plain.
    form.first->set_value_text(QStringLiteral("-150"));
    QCOMPARE(form.first->text(), QStringLiteral("-150"));
}

void TestEntryWidgets::whole_format_keeps_decimals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown"); // with "_" for the group separator
    QTest::newRow("whole") << "2000"
                           << "2_000";
    QTest::newRow("a half") << "2000,5"
                            << "2_000,5";
    QTest::newRow("two decimals") << "1234567,25"
                                  << "1_234_567,25";
    QTest::newRow("negative") << "-1500,75"
                              << "-1_500,75";
    QTest::newRow("below one") << "0,125"
                               << "0,125";
}

// A work-unit box shows the value's decimals: what the lines show adds up to what is checked.
void TestEntryWidgets::whole_format_keeps_decimals()
{
    QFETCH(QString, value);
    QFETCH(QString, shown);
    test::LocaleGuard locale(test::french());
    // Never shown, so the box has no focus and displays its formatted text. It is declared before
    // the box: the box is then destroyed first and leaves its parent, which would otherwise delete
    // an object on the stack.
    QWidget window;
    AmountField box(QStringLiteral("Text1_1"), QStringLiteral("Médecine"), &window, AmountField::Format::Whole);
    box.set_value_text(value);
    QCOMPARE(box.text(), QString(shown).replace(QLatin1Char('_'), QChar(0x202F)));
    QCOMPARE(box.value_text(), value);
}

void TestEntryWidgets::failing_check_puts_focus_back()
{
    test::LocaleGuard locale(test::french());
    Form form(QLatin1Char(','));
    ScriptedUi ui;
    form.first->set_value_text(QStringLiteral("5"));
    QVERIFY(check_field(ui, form.first));
    // The second box was never filled, and an empty amount box fails the check.
    QVERIFY(!check_field(ui, form.second));
    QTRY_VERIFY(form.second->hasFocus());
    QCOMPARE(ui.last_text(), QStringLiteral("Champ Groupe 2 non numérique. Veuillez corriger."));
    // This box is empty too, yet passes under the display name "1".
    set_display_name(form.plain, QStringLiteral("1"));
    QVERIFY(check_field(ui, form.plain));
}

// A context menu (copy, paste) takes the focus for a moment: the box keeps the text being
// edited, its selection and its cursor, so that the menu's action applies to them.
void TestEntryWidgets::popup_keeps_text_and_selection()
{
    test::LocaleGuard locale(test::french());
    Form form(QLatin1Char(','));
    QTest::keyClicks(form.first, QStringLiteral("1234,5"));
    // Start 1, length 3: "234" out of "1234,5".
    form.first->setSelection(1, 3);
    QMenu menu(form.first);
    menu.addAction(QStringLiteral("Copier"));
    menu.popup(form.first->mapToGlobal(QPoint(0, 0)));
    QTRY_VERIFY(menu.isVisible());
    // Had the popup counted as leaving the box, the text would now be formatted with a group
    // separator and two decimals.
    QCOMPARE(form.first->text(), QStringLiteral("1234,5"));
    QCOMPARE(form.first->selectedText(), QStringLiteral("234"));
    QCOMPARE(form.first->value_text(), QStringLiteral("1234,5"));
    menu.close();
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(form.first->text(), QStringLiteral("1234,5"));
    QCOMPARE(form.first->selectedText(), QStringLiteral("234"));
}

QTEST_MAIN(TestEntryWidgets)
#include "tst_entry_widgets.moc"
