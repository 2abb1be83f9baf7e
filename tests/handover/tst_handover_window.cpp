// The tables window's "Classeur Excel" and "Imprimer / PDF…" buttons, from the menu item that
// opens the window, and the pages a printer is given.
#include "app/main_window.h"
#include "core/table_printer.h"
#include "handover/handover.h"
#include "handover/print_dialog.h"
#include "handover_fixture.h"
#include "support/widgets.h"
#include "tables/tables_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace tolka;

namespace {

// Every table computed, then the tables window opened from its menu item.
struct TablesWindowOpened {
    // Declared before the main window, so it is destroyed after the window that was built on its
    // state and ui.
    test::Workspace ws;
    // Optional because the window is built only once the workspace is configured and its tables
    // computed, in the constructor's body.
    std::optional<MainWindow> main;
    // Not owned: it is found among the main window's children and is deleted with them.
    TablesWindow* window = nullptr;

    TablesWindowOpened()
    {
        ws.configure();
        test::compute_every_table(ws);
        main.emplace(ws.state, ws.ui);
        main->item(QStringLiteral("mnumktab"))->trigger();
        window = main->findChild<TablesWindow*>();
        if (!window)
            qFatal("no tables window");
    }
};

// Clicks `button` of the print dialog once it shows, having chosen `destination` there;
// records the destinations it offered.
void answer_print_dialog(const QString& destination, const QString& button, QStringList* offered)
{
    // The click that opens the dialog does not return until the dialog is closed, so the answer is
    // queued beforehand and runs from the dialog's own event loop. Call this before the click. The
    // lambda copies the pointer `offered`, so the list must outlive the dialog.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<PrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no print dialog");
        auto* list = test::child<QComboBox>(dialog, "cmbImprimante");
        for (int i = 0; i < list->count(); ++i)
            *offered << list->itemText(i);
        // A destination that is not in the list gives index -1, which leaves nothing selected.
        list->setCurrentIndex(list->findText(destination));
        QTest::mouseClick(test::child<QPushButton>(dialog, button.toLatin1().constData()), Qt::LeftButton);
    });
}

} // namespace

class HandoverWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buttons_above_quit();
    void workbook_written_and_opened();
    void print_dialog_data();
    void print_dialog();
    void printer_gets_the_pages_of_the_document();
};

void HandoverWindowTest::buttons_above_quit()
{
    TablesWindowOpened f;
    TablesWindow* w = f.window;
    // Found by name, never by position or count: another button of the window changes neither.
    auto* classeur = test::child<QPushButton>(w, "cmdClasseur");
    auto* imprimer = test::child<QPushButton>(w, "cmdImprimer");
    QCOMPARE(test::without_mnemonic(classeur->text()), QStringLiteral("Classeur Excel"));
    QCOMPARE(test::without_mnemonic(imprimer->text()), QStringLiteral("Imprimer / PDF…"));
    auto* quit = test::child_showing<QPushButton>(w, QStringLiteral("Quitter"));
    const auto top = [w](QWidget* b) { return b->mapTo(w, QPoint(0, 0)).y(); };
    QVERIFY(top(classeur) < top(imprimer));
    QVERIFY(top(imprimer) < top(quit));
}

void HandoverWindowTest::workbook_written_and_opened()
{
    TablesWindowOpened f;
    test::Workspace& ws = f.ws;
    TablesWindow* w = f.window;
    QTest::mouseClick(test::child<QPushButton>(w, "cmdClasseur"), Qt::LeftButton);
    const QString path = ws.path(QStringLiteral("750000001.2024.tableaux.xlsx"));
    // Read right after the click, with no event loop run in between: the workbook must be written
    // and opened before the click returns.
    QCOMPARE(ws.ui.opened(), QStringList{path});
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(ws.ui.shown().isEmpty());
    QVERIFY(!ws.ui.busy());
}

void HandoverWindowTest::print_dialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("written");
    // Both rows choose the same PDF destination, so only the button pressed decides whether a file
    // is written.
    QTest::newRow("Enregistrer en PDF") << "btnImprimer" << true;
    QTest::newRow("Annuler") << "btnAnnuler" << false;
}

// The dialog offers "Enregistrer en PDF" first, then the system's printers; saving writes the
// document and opens it, cancelling does nothing.
void HandoverWindowTest::print_dialog()
{
    QFETCH(QString, button);
    QFETCH(bool, written);
    TablesWindowOpened f;
    test::Workspace& ws = f.ws;
    TablesWindow* w = f.window;
    QStringList offered;
    // Has to come before the click below, which blocks while the dialog is shown.
    answer_print_dialog(QStringLiteral("Enregistrer en PDF"), button, &offered);
    QTest::mouseClick(test::child<QPushButton>(w, "cmdImprimer"), Qt::LeftButton);
    // value(0) gives an empty string when nothing was offered, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(offered.value(0), QStringLiteral("Enregistrer en PDF"));
    const QString path = ws.path(QStringLiteral("750000001.2024.tableaux.pdf"));
    QCOMPARE(ws.ui.opened(), written ? QStringList{path} : QStringList{});
    // Each row has a workspace of its own, so a file saved by the first row cannot be found by the
    // cancelled one.
    QCOMPARE(QFileInfo::exists(path), written);
    QVERIFY(ws.ui.shown().isEmpty());
}

// A printer is given the PDF document's pages, landscape A4.
void HandoverWindowTest::printer_gets_the_pages_of_the_document()
{
    test::Workspace ws;
    ws.configure();
    test::compute_every_table(ws);
    const QList<StreamedTable> tables = handed_tables(ws.state, ws.ui);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    const std::optional<int> printed = print_tables(printer, tables);
    QVERIFY(printed);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    const std::optional<QString> pdf = write_pdf(ws.state, ws.ui, false);
    QVERIFY(pdf);
    const QString info = QString::fromUtf8(test::run_tool(QStringLiteral("pdfinfo"), {*pdf}));
    QVERIFY2(info.contains(QStringLiteral("Pages:           %1\n").arg(*printed)), qPrintable(info));
}

// These tests create windows and click buttons, which needs a full QApplication.
QTEST_MAIN(HandoverWindowTest)
#include "tst_handover_window.moc"
