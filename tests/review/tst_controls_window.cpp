// The controls window, by keyboard down to the charges window; the tables window's notice.
#include "app/main_window.h"
#include "controls_fixture.h"
#include "entry/charges_window.h"
#include "review/controls_window.h"
#include "support/widgets.h"
#include "tables/tables_window.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace tolka;
using test::child;
using test::ControlsYear;

namespace {

// The tests read QApplication::focusWidget(), which is set only while a window of the application
// is active, so showing is not enough. A wait that times out returns false, which the callers turn
// into a failure with QVERIFY.
bool show_active(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// A year with a blocking finding on Laboratoires (section 4) and a warning on Structure.
struct ControlsWindowYear : ControlsYear {
    ControlsWindowYear()
    {
        // A charge without work units gives the blocking UO_ABSENTES; the next line, work units
        // without a charge, gives the warning UO_SANS_CHARGES.
        apply(QStringLiteral("charge:Laboratoires:groupe2=500"));
        apply(QStringLiteral("charge:Structure:nbuo=30"));
    }
};

// Reads the rows in their displayed order, so a call after a sort shows the new order.
QStringList column(QTreeWidget* list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(c);
    return texts;
}

} // namespace

// Each slot builds its own year, so the tests can run alone or in another order.
class ControlsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lists_and_sorts_findings();
    void enter_opens_the_charges_window_on_the_subsection();
    void threshold_runs_the_controls_again();
    void tables_window_tells_blocking_controls();
    void menu_and_tables_window_open_the_controls();
};

void ControlsWindowTest::lists_and_sorts_findings()
{
    ControlsWindowYear y;
    ControlsWindow window(y.ws.state, y.ws.ui);
    QVERIFY(show_active(&window));
    auto* list = child<QTreeWidget>(window, "lstControles");
    // The order before any sort is blocking first. The extra parentheses keep the list's comma
    // from splitting the macro's arguments.
    QCOMPARE(column(list, 0), (QStringList{"bloquant", "avertissement"}));
    QCOMPARE(column(list, 1), (QStringList{"UO_ABSENTES", "UO_SANS_CHARGES"}));
    QCOMPARE(column(list, 2), (QStringList{"Laboratoires", "Structure"}));
    QCOMPARE(child<QLabel>(window, "lblResume")->text(), QStringLiteral("1 bloquant(s), 1 avertissement(s)."));
    list->sortByColumn(2, Qt::DescendingOrder);
    QCOMPARE(column(list, 2), (QStringList{"Structure", "Laboratoires"}));
    // Descending by text would put "bloquant" first, after "avertissement" in the alphabet. The
    // expected order is the reverse, so the column sorts by severity and not by its words.
    list->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(column(list, 0), (QStringList{"avertissement", "bloquant"}));
}

void ControlsWindowTest::enter_opens_the_charges_window_on_the_subsection()
{
    ControlsWindowYear y;
    ControlsWindow window(y.ws.state, y.ws.ui);
    QVERIFY(show_active(&window));
    auto* list = child<QTreeWidget>(window, "lstControles");
    QCOMPARE(QApplication::focusWidget(), list);
    // Down must land on the second row, which it does only if the first was already current.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentItem()->text(2), QStringLiteral("Structure"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentItem()->text(2), QStringLiteral("Laboratoires"));

    // The callback records what it sees and the checks come after the window has closed. A failing
    // QCOMPARE inside the lambda would return from the lambda alone and leave the modal window
    // open.
    QString tab, entry, focus;
    bool seen = false;
    // Queued before the key press, because that press returns only once the charges window is
    // closed; a callback set up after it would come too late.
    QTimer::singleShot(0, [&] {
        test::when_modal_shown<ChargesWindow>([&](ChargesWindow* charges) {
            seen = true;
            auto* tabs = child<QTabBar>(charges, "TabStrip1");
            tab = tabs->tabText(tabs->currentIndex());
            entry = child<QComboBox>(charges, "cmbChoix")->currentText();
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // The user enters the missing work units, saves and leaves.
            auto* nbuo = child<QLineEdit>(charges, "TxtNbUO");
            nbuo->setFocus();
            // Without the selection the digits would be added to the text already in the field.
            nbuo->selectAll();
            QTest::keyClicks(nbuo, QStringLiteral("100"));
            child<QPushButton>(charges, "Command1")->click();
            QTest::keyClick(charges, Qt::Key_Escape);
        });
    });
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(seen);
    QCOMPARE(tab, QStringLiteral("SI 4"));
    QCOMPARE(entry, QStringLiteral("Laboratoires - Laboratoires"));
    QCOMPARE(focus, QStringLiteral("cmbChoix"));
    // Back in the controls, run again: the missing work units are there, yet to distribute.
    QCOMPARE(column(list, 1), (QStringList{"UO_SANS_CHARGES", "UO_NON_REPARTIES"}));
    // The Return that opened the charges window must not also close the controls window.
    QVERIFY(window.isVisible());
}

void ControlsWindowTest::threshold_runs_the_controls_again()
{
    // The plain year has no finding of its own, so the variation is the only row.
    ControlsYear y;
    y.apply(QStringLiteral("charge2023:Médecine:groupe2=800")); // +25 %
    ControlsWindow window(y.ws.state, y.ws.ui);
    QVERIFY(show_active(&window));
    auto* list = child<QTreeWidget>(window, "lstControles");
    QCOMPARE(column(list, 1), QStringList{"VARIATION"});
    // The change from 800 is 25 %, below the new threshold of 30 %. Setting the value must be
    // enough to empty the list, with no other command.
    child<QSpinBox>(window, "spnVariation")->setValue(30);
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(child<QLabel>(window, "lblResume")->text(), QStringLiteral("Aucune anomalie trouvée."));
    QVERIFY(!child<QPushButton>(window, "cmdOuvrir")->isEnabled());
}

void ControlsWindowTest::tables_window_tells_blocking_controls()
{
    ControlsWindowYear y;
    WorkingState& state = y.ws.state;
    TablesWindow tables(state, y.ws.ui, nullptr, {}, [&state] { return controls_notice(state); });
    QVERIFY(show_active(&tables));
    auto* notice = child<QLabel>(tables, "lblControles");
    QCOMPARE(notice->text(), QStringLiteral("1 contrôle bloquant"));
    QVERIFY(notice->isVisible());
    // The warning on Structure stays, yet the notice must go: it counts blocking findings only.
    // The test asks for the new state through show_title().
    y.apply(QStringLiteral("charge:Laboratoires:nbuo=100"));
    tables.show_title();
    QVERIFY(!notice->isVisible());
}

// "Tableaux" > "Contrôles…", and the tables window's button after a generation run.
void ControlsWindowTest::menu_and_tables_window_open_the_controls()
{
    ControlsWindowYear y;
    MainWindow main(y.ws.state, y.ws.ui);
    QVERIFY(show_active(&main));
    QStringList opened;
    // Closing the window is part of the callback's work, since the command that opened it waits
    // for its end.
    const auto record_and_close = [&opened](ControlsWindow* controls) {
        opened << child<QTreeWidget>(controls, "lstControles")->topLevelItem(0)->text(1);
        controls->reject();
    };
    test::when_modal_shown<ControlsWindow>(record_and_close);
    QVERIFY(main.item(QStringLiteral("mnucontroles"))->isEnabled());
    main.item(QStringLiteral("mnucontroles"))->trigger();
    QCOMPARE(opened, QStringList{"UO_ABSENTES"});

    main.item(QStringLiteral("mnumktab"))->trigger();
    auto* tables = main.findChild<TablesWindow*>();
    QVERIFY(tables);
    QCOMPARE(child<QLabel>(tables, "lblControles")->text(), QStringLiteral("1 contrôle bloquant"));
    // Armed again for the second opening, and before the click for the same reason as above.
    test::when_modal_shown<ControlsWindow>(record_and_close);
    child<QPushButton>(tables, "cmdControles")->click();
    // Two entries prove that both the menu and the button opened the window.
    QCOMPARE(opened, (QStringList{"UO_ABSENTES", "UO_ABSENTES"}));
}

QTEST_MAIN(ControlsWindowTest)
#include "tst_controls_window.moc"
