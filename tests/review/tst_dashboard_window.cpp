// The dashboard's window: a tab per chart drawn at the window's size, its PDF button, and the
// main window's item that opens it.
#include "app/main_window.h"
#include "dashboard_fixture.h"
#include "review/dashboard_window.h"
#include "support/widgets.h"

#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace tolka;
using test::child;

// Each slot builds its own StoredYears, so neither test depends on what the other left behind. The
// first works on the window directly, the second reaches it through the main window.
class DashboardWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabs_drawn_and_document_written();
    void menu_item_opens_it();
};

// Each tab's chart drawn in several grey levels (columns, outlines, texts); "Document PDF"
// writes the document and opens it.
void DashboardWindowTest::tabs_drawn_and_document_written()
{
    test::StoredYears f;
    const std::optional<QList<DashboardChart>> charts = read_dashboard_charts(f.w.state, f.w.ui);
    QVERIFY(charts);
    DashboardWindow window(f.w.state, f.w.ui, *charts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* tabs = child<QTabWidget>(window, "tabGraphiques");
    QCOMPARE(tabs->count(), 4);
    for (int i = 0; i < tabs->count(); ++i) {
        // Making tab i current first lets currentWidget() give the chart to compare with the i-th
        // one read, so the tabs must keep the order of the list.
        tabs->setCurrentIndex(i);
        auto* view = qobject_cast<ChartView*>(tabs->currentWidget());
        QVERIFY(view);
        QCOMPARE(view->chart().title, charts->at(i).title);
        const QImage image = view->grab().toImage();
        QSet<int> greys;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                greys.insert(qGray(image.pixel(x, y)) / 32);
        // qGray() gives 0 to 255, and dividing by 32 sorts it into bands 0 to 7: white (255) falls
        // in 7 and black in 0. A blank chart has one band and plain black on white could have two,
        // so three show that more was drawn. Only every third pixel each way is read.
        QVERIFY2(greys.size() >= 3, qPrintable(QString::number(i)));
    }
    child<QPushButton>(window, "cmdPdf")->click();
    const QString path = f.w.path(QStringLiteral("750000001.2024.tableau-de-bord.pdf"));
    QVERIFY2(QFile::exists(path), qPrintable(f.w.ui.texts().join(QLatin1Char('|'))));
    QCOMPARE(f.w.ui.opened(), QStringList{path});
}

void DashboardWindowTest::menu_item_opens_it()
{
    test::StoredYears f;
    MainWindow main(f.w.state, f.w.ui);
    QAction* item = main.item(QStringLiteral("mnubord"));
    QVERIFY(item && item->isEnabled());
    QCOMPARE(test::without_mnemonic(item->text()), QStringLiteral("Tableau de bord"));
    bool shown = false;
    // The handler must be set before trigger(), because `shown` is read as soon as trigger()
    // returns. It closes the window itself with reject().
    test::when_modal_shown<DashboardWindow>([&](DashboardWindow* w) {
        shown = child<QTabWidget>(w, "tabGraphiques")->count() == 4;
        w->reject();
    });
    item->trigger();
    QVERIFY(shown);
}

QTEST_MAIN(DashboardWindowTest)
#include "tst_dashboard_window.moc"
