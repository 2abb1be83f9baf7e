// The tables window and the "Elaboration des tableaux" menu item.
#include "app/main_window.h"
#include "support/workspace.h"
#include "table_fixture.h"
#include "tables/cell_store.h"
#include "tables/tables_window.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace tolka;

namespace {

// Returns the visible tables windows below the owner. Visibility matters because a closed window
// can remain a child until its deferred deletion is processed.
QList<TablesWindow*> open_tables_windows(QWidget& owner)
{
    QList<TablesWindow*> out;
    for (TablesWindow* w : owner.findChildren<TablesWindow*>())
        if (w->isVisible())
            out << w;
    return out;
}

} // namespace

// The tests pass ws.ui to the windows and then read back what it recorded: messages shown, files
// opened and the busy state. No real dialog or viewer has to be handled.
class TablesWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void controls();
    void buttons_render_and_quit();
    void menu_runs_then_shows_the_window_once();
    void menu_shows_no_window_when_the_run_stops_data();
    void menu_shows_no_window_when_the_run_stops();
};

void TablesWindowTest::controls()
{
    test::Workspace ws;
    ws.configure();
    // Declared after the workspace, so it is destroyed first, together with its child window,
    // while the state and ui that the window was given still exist.
    QWidget owner;
    TablesWindow* w = show_tables_window(ws.state, ws.ui, &owner);
    QCOMPARE(w->objectName(), QStringLiteral("Frmtab"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Elaboration des tableaux"));
    QVERIFY(!w->isModal());
    QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblTitre"))->text(),
             QStringLiteral("750000001 : Centre hospitalier de test - Année : 2024"));
    // Listed in button order: index 0 is Command1 and index 6 is Command7, the one that closes the
    // window.
    const QStringList captions = {"Tableau 1",     "Tableau 1b : Logist. Médicale",
                                  "Tableau 2",     "Tableau de synthèse",
                                  "Tableau Final", "Répartition des UO",
                                  "Quitter"};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = w->findChild<QPushButton*>(QStringLiteral("Command%1").arg(i + 1));
        // Stops the test on a missing button before its text is read through a null pointer.
        QVERIFY(button);
        QCOMPARE(button->text(), captions.at(i));
    }
}

void TablesWindowTest::buttons_render_and_quit()
{
    test::Workspace ws;
    ws.configure();
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1C, 0, 0, QStringLiteral(""));
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, TableFinal, 1, 1, QStringLiteral("x"));
    QWidget owner;
    TablesWindow* w = show_tables_window(ws.state, ws.ui, &owner);
    // Button numbers and file names do not run in parallel: Command6 renders tableau1c and
    // Command5 renders tableau4. Clicking 6 before 5 also shows that the files open in click
    // order.
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command6")), Qt::LeftButton);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command5")), Qt::LeftButton);
    // Only the pages are opened; the CSV file is written beside them without being shown.
    QCOMPARE(ws.ui.opened(), (QStringList{ws.path(QStringLiteral("750000001.2024.tableau1c.htm")),
                                          ws.path(QStringLiteral("750000001.2024.tableau4.htm"))}));
    QVERIFY(QFile::exists(ws.path(QStringLiteral("750000001.2024.tableau4.csv"))));
    QVERIFY(ws.ui.shown().isEmpty());
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command7")), Qt::LeftButton);
    QVERIFY(open_tables_windows(owner).isEmpty());
}

// The run, then the window; a second run brings the same window to the front, its title
// following the working state it now renders; once closed, the next run opens a new one.
void TablesWindowTest::menu_runs_then_shows_the_window_once()
{
    test::Workspace ws;
    ws.configure();
    // With accounts entered the run finishes without a message, which is the condition for the
    // window to appear.
    test::enter_some_accounts(ws);
    MainWindow main(ws.state, ws.ui);
    QAction* item = main.item(QStringLiteral("mnumktab"));
    QVERIFY(item && item->isEnabled());
    item->trigger();
    QVERIFY2(ws.ui.shown().isEmpty(), qPrintable(ws.ui.texts().join(QLatin1Char('|'))));
    QVERIFY(!ws.ui.busy());
    QCOMPARE(open_tables_windows(main).size(), 1);
    TablesWindow* first = open_tables_windows(main).first();
    // Changed between the two runs, so a reused window that kept its old title would be caught.
    ws.state.libelle_etab = QStringLiteral("Nouveau nom");
    item->trigger();
    // Comparing pointers proves that the window was reused: a second or a replacement window would
    // make the lists differ.
    QCOMPARE(open_tables_windows(main), QList<TablesWindow*>{first});
    QVERIFY(first->findChild<QLabel*>(QStringLiteral("lblTitre"))->text().contains(QStringLiteral("Nouveau nom")));
    first->close();
    // No event loop runs between these steps, so the deletion requested by closing has to be
    // delivered by hand. Afterwards first points to a destroyed window and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(main.findChildren<TablesWindow*>().isEmpty());
    item->trigger();
    QCOMPARE(open_tables_windows(main).size(), 1);
    QVERIFY(open_tables_windows(main)
                .first()
                ->findChild<QLabel*>(QStringLiteral("lblTitre"))
                ->text()
                .contains(QStringLiteral("Nouveau nom")));
}

// One row stops the run on its own check, the other through an SQL error; both must end in the
// same state of the interface.
void TablesWindowTest::menu_shows_no_window_when_the_run_stops_data()
{
    QTest::addColumn<bool>("database_fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("accounts not entered") << false << QStringLiteral("Retraitements non encore saisis.");
    QTest::newRow("database failure") << true << QStringLiteral("refused");
}

// A run that stops (Table 1B finds nothing entered) or fails opens no tables window, and the
// pointer is back to normal.
void TablesWindowTest::menu_shows_no_window_when_the_run_stops()
{
    QFETCH(bool, database_fails);
    QFETCH(QString, message);
    test::Workspace ws;
    ws.configure();
    if (database_fails) {
        // The accounts take the run past the "non encore saisis" stop, so that it gets as far as
        // writing cells.
        test::enter_some_accounts(ws);
        // Blocks insertion rather than deletion: no cells are stored yet, so a delete trigger
        // would have no row to fire on.
        ws.db().exec(
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tableaux BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    MainWindow main(ws.state, ws.ui);
    main.item(QStringLiteral("mnumktab"))->trigger();
    // Exactly one message: the failure must be neither silent nor reported twice.
    QCOMPARE(ws.ui.shown().size(), 1);
    QVERIFY2(ws.ui.last_text().contains(message), qPrintable(ws.ui.last_text()));
    QVERIFY(!ws.ui.busy());
    QVERIFY(open_tables_windows(main).isEmpty());
}

// Widgets need a full QApplication, unlike the command line tests.
QTEST_MAIN(TablesWindowTest)
#include "tst_tables_window.moc"
