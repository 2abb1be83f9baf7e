#include "app/main_window.h"
#include "staff_fixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTest>

using namespace tolka;
using namespace tolka::test;

// The two menu items run their commands with the main window's user interface and open no
// window of their own.
class TestStaffMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void item_writes_and_opens_the_page_data();
    void item_writes_and_opens_the_page();
};

void TestStaffMenu::item_writes_and_opens_the_page_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("html");
    QTest::newRow("medical") << QStringLiteral("mnueffmed") << QStringLiteral(".tabeffmed.csv")
                             << QStringLiteral(".tableffmed.htm");
    QTest::newRow("non-medical") << QStringLiteral("mnueffnmed") << QStringLiteral(".tabeffnmed.csv")
                                 << QStringLiteral(".tabeffnmed.htm");
}

void TestStaffMenu::item_writes_and_opens_the_page()
{
    QFETCH(QString, item);
    QFETCH(QString, csv);
    QFETCH(QString, html);
    LocaleGuard locale(french());
    StaffFixture f;
    const int numSSI = f.add_subsection(1, 1, QStringLiteral("Médecine A"));
    f.add_effmed(numSSI, { 0, 0, 0, 0, 0 });
    f.add_effnonmed(numSSI, 2, { 0, 0, 0, 0, 0, 0 });

    MainWindow window(f.w.state, f.w.ui);
    QAction* action = window.item(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    const qsizetype windows = QApplication::topLevelWidgets().size();
    action->trigger();

    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QVERIFY(QFileInfo::exists(f.w.state.output_path(csv)));
    QCOMPARE(f.w.ui.opened(), QStringList { f.w.state.output_path(html) });
    QVERIFY(f.w.ui.shown().isEmpty());
    // The purge ran on the main window's database.
    QCOMPARE(f.w.count(item == QLatin1String("mnueffmed") ? QStringLiteral("effmed") : QStringLiteral("effnonmed")), 0);
}

QTEST_MAIN(TestStaffMenu)
#include "tst_staff_menu.moc"
