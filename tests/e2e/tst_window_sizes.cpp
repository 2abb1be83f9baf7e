// Every window fits a 1024x768 screen whole, and on an 800x600 screen it can be made small
// enough, or scrolled, for every button to be reached; its title is not clipped.
#include "app/main_window.h"
#include "core/scripted_ui.h"
#include "entry/charges_window.h"
#include "entry/complementary_window.h"
#include "entry/distribution.h"
#include "entry/distribution_window.h"
#include "entry/group1_window.h"
#include "entry/staff_counts.h"
#include "entry/staff_counts_window.h"
#include "export/export_dialog.h"
#include "setup/breakdown_window.h"
#include "setup/config_window.h"
#include "support/widgets.h"
#include "support/workspace.h"
#include "tables/tables_window.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <functional>
#include <memory>

using namespace tolka;

namespace {

// A screen's room for a window: its size less a title bar and a task bar.
constexpr int k_frame = 60;

using Make = std::function<std::unique_ptr<QWidget>(test::Workspace&)>;

int first_of(test::Workspace& ws, int numSI)
{
    return ws.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE numSI = ?"), {numSI}).toInt();
}

// A year with many clinical sub-sections, as a large establishment has.
void add_clinical(test::Workspace& ws, int count)
{
    for (int i = 0; i < count; ++i) {
        ws.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, 1, 1, ?)"),
                     {ws.state.finess_courant, ws.state.annee_courante, QStringLiteral("Unité de soins n° %1").arg(i)});
    }
}

} // namespace

Q_DECLARE_METATYPE(Make)

class TestWindowSizes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fits_small_screens_data();
    void fits_small_screens();
    void charges_window_keeps_its_width();
};

void TestWindowSizes::fits_small_screens_data()
{
    QTest::addColumn<Make>("make");
    const QString subtitle = QStringLiteral(
        "SI 1 - Activités cliniques MCO - Soins de suite et de réadaptation - Soins de suite");
    QTest::newRow("main") << Make([](test::Workspace& ws) { return std::make_unique<MainWindow>(ws.state, ws.ui); });
    QTest::newRow("configuration") << Make(
        [](test::Workspace& ws) { return std::make_unique<ConfigWindow>(ws.state, ws.ui); });
    QTest::newRow("breakdown") << Make(
        [](test::Workspace& ws) { return std::make_unique<BreakdownWindow>(ws.state, ws.ui); });
    QTest::newRow("charges") << Make([](test::Workspace& ws) { return std::make_unique<ChargesWindow>(ws.state, ws.ui); });
    QTest::newRow("group 1") << Make([subtitle](test::Workspace& ws) {
        return std::make_unique<Group1Window>(ws.state, ws.ui, first_of(ws, 1), 1, subtitle);
    });
    QTest::newRow("staff counts") << Make([subtitle](test::Workspace& ws) {
        ensure_staff_rows(ws.db(), SubsectionKey{ws.state.finess_courant, ws.state.annee_courante, first_of(ws, 1)});
        return std::make_unique<StaffCountsWindow>(ws.state, ws.ui, first_of(ws, 1), 1, subtitle);
    });
    QTest::newRow("complementary data") << Make(
        [](test::Workspace& ws) { return std::make_unique<ComplementaryWindow>(ws.state, ws.ui); });
    QTest::newRow("distribution, 80 lines") << Make([](test::Workspace& ws) {
        add_clinical(ws, 80);
        return std::make_unique<DistributionWindow>(ws.state, ws.ui, first_of(ws, 4), QStringLiteral("SI 4 - Laboratoires"),
                                                    [] { return QStringLiteral("0"); });
    });
    QTest::newRow("tables") << Make([](test::Workspace& ws) { return std::make_unique<TablesWindow>(ws.state, ws.ui); });
    QTest::newRow("export") << Make([](test::Workspace&) { return std::make_unique<ExportDialog>(); });
}

void TestWindowSizes::fits_small_screens()
{
    QFETCH(Make, make);
    test::Workspace ws;
    ws.configure();
    const std::unique_ptr<QWidget> window = make(ws);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // What the window asks for fits a 1024x768 screen; what it takes fits the screen it is on.
    const QSize hint = window->sizeHint();
    QVERIFY2(hint.width() <= 1024 && hint.height() <= 768 - k_frame,
             qPrintable(QStringLiteral("%1x%2").arg(hint.width()).arg(hint.height())));
    const QSize size = window->size();
    const QSize screen = window->screen()->availableGeometry().size();
    QVERIFY(size.width() <= screen.width() && size.height() <= screen.height() - k_frame / 2);
    // The title bar shows the whole title beside the window's own buttons.
    QVERIFY(size.width() >= window->fontMetrics().horizontalAdvance(window->windowTitle()) + 120);
    // Made as small as an 800x600 screen allows, every button stays inside the window.
    window->resize(window->size().boundedTo(QSize(800, 600 - k_frame)));
    QTest::qWait(10);
    QVERIFY(window->width() <= 800 && window->height() <= 600 - k_frame);
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(window.get()))
            continue;
        const QRect where(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        QVERIFY2(window->rect().contains(where), qPrintable(button->objectName()));
    }
}

// The distribution button shown for sections 4 and 6 takes room kept for it.
void TestWindowSizes::charges_window_keeps_its_width()
{
    test::Workspace ws;
    ws.configure();
    ChargesWindow window(ws.state, ws.ui);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int width = window.width();
    const int hint = window.sizeHint().width();
    test::child<QTabBar>(window, "TabStrip1")->setCurrentIndex(3);
    QVERIFY(test::child<QPushButton>(window, "BtnRepuo")->isVisible());
    QTest::qWait(10);
    QCOMPARE(window.width(), width);
    QCOMPARE(window.sizeHint().width(), hint);
}

QTEST_MAIN(TestWindowSizes)
#include "tst_window_sizes.moc"
