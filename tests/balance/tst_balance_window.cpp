// The review window of a balance import, by keyboard only.

#include "balance/balance_window.h"
#include "balance/uf_map.h"
#include "support/widgets.h"
#include "support/workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace tolka;

namespace {

// The amounts add up to zero: 1000.50 + 200 + 300 + 5 - 1505.50. UF 9999 is not mapped and account
// 8011 has no rule, so 300 + 5 = 305 stays unassigned; 4011 is outside the import, and the
// remaining 1200.50 belongs to UF 1101.
const QByteArray k_balance = "compte;uf;libell\xc3\xa9;montant\n"
                             "60211;1101;Pharmacie;1000,50\n"
                             "6063;1101;Alimentation;200\n"
                             "60211;9999;Pharmacie;300\n"
                             "8011;1101;Engagements;5\n"
                             "4011;;Fournisseurs;-1505,50\n";

// Whether a list's last column reaches its right edge, as it does when first shown.
bool fills_width(const QTableWidget* t)
{
    // The right edge of the last column is its position in the viewport plus its width. A table
    // without columns gives last = -1 and counts as not filled.
    const QHeaderView* h = t->horizontalHeader();
    const int last = h->count() - 1;
    return last >= 0 && h->sectionViewportPosition(last) + h->sectionSize(last) >= t->viewport()->width();
}

int numSSI_of(test::Workspace& ws, const char* libelle)
{
    return ws.scalar("SELECT numSSI FROM SSI WHERE annee = 2024 AND libelle = ?", {QString::fromUtf8(libelle)}).toInt();
}

// A configured workspace with the import window open on k_balance. ws is declared before w so that
// the window is destroyed first, while the state and ui it was given still exist.
struct Window {
    test::Workspace ws;
    std::unique_ptr<BalanceWindow> w;

    Window()
    {
        ws.configure();
        // UF 1101 is mapped before the window is built, so its rows have a sub-section from the
        // start and only 9999 is left for the test to map.
        map_uf(ws.db(), "750000001", 2024, "1101", numSSI_of(ws, "Médecine"));
        w = std::make_unique<BalanceWindow>(ws.state, ws.ui, read_balance_csv(k_balance).data.value(), "balance.csv");
        w->show();
        w->activateWindow();
    }
    void keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Keys go to the widget that has the focus, as they would for a user, and to the window
        // itself when none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), key, modifiers);
    }
    double groupe(const char* column, const char* libelle)
    {
        // A column name cannot be bound as an SQL value, so it is put into the text; the callers
        // pass fixed names. The sub-section number is bound.
        return ws
            .scalar(QStringLiteral("SELECT %1 FROM charge WHERE numSSI = ?").arg(QLatin1String(column)),
                    {numSSI_of(ws, libelle)})
            .toDouble();
    }
};

} // namespace

class TestBalanceWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void map_then_import_by_keyboard();
    void partial_import_and_cancel();
    void lists_show_eight_rows();
    void file_chosen_from_the_working_folder();
};

void TestBalanceWindow::map_then_import_by_keyboard()
{
    Window t;
    // Focus and Alt shortcuts work only in an active window, so no key is sent before this.
    QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
    auto* import = test::child<QPushButton>(t.w.get(), "btnImporter");
    auto* unmapped = test::child<QTableWidget>(t.w.get(), "grdNonAffectes");
    auto* amounts = test::child<QTableWidget>(t.w.get(), "grdMontants");
    // Two rows are still unassigned, the UF and the account, and either is enough to keep the
    // import button disabled.
    QVERIFY(!import->isEnabled());
    QVERIFY(fills_width(amounts) && fills_width(unmapped));
    QCOMPARE(unmapped->rowCount(), 2);
    QCOMPARE(unmapped->item(0, 1)->text(), "9999");
    QCOMPARE(unmapped->item(1, 1)->text(), "8011");
    QVERIFY(test::child<QLabel>(t.w.get(), "lblTotaux")
                ->text()
                .startsWith("Total du fichier : 0.00 = importé : 1200.50 + hors retraitement : -1505.50 + non affecté : "
                            "305.00"));
    // The Médecine rows: groupe2 changes (bold), the others are shown as they are.
    QCOMPARE(amounts->rowCount(), 14);
    // The row is found by its text in column 2, not by its position; a missing row leaves the flag
    // false and fails the check below.
    bool bold_groupe2 = false;
    for (int r = 0; r < amounts->rowCount(); ++r)
        if (amounts->item(r, 2)->text() == "Groupe 2")
            bold_groupe2 = amounts->item(r, 4)->font().bold() && amounts->item(r, 4)->text() == "1,000.50";
    QVERIFY(bold_groupe2);

    // UF 9999 to Chirurgie: the list of choices, found by typing its start.
    t.keys(Qt::Key_N, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), unmapped);
    t.keys(Qt::Key_A, Qt::AltModifier);
    auto* choice = test::child<QComboBox>(t.w.get(), "cmbAffectation");
    QCOMPARE(QApplication::focusWidget(), choice);
    // The choices start with the sub-section number, so typing that number selects the entry.
    QTest::keyClicks(choice, QString::number(numSSI_of(t.ws, "Chirurgie")));
    QVERIFY(choice->currentText().contains("Chirurgie"));
    // A button's mnemonic clicks it after its short press animation.
    t.keys(Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(unmapped->rowCount(), 1);
    QCOMPARE(unmapped->item(0, 1)->text(), "8011");
    // Shown again, the lists still fill their width.
    for (const char* name : {"grdMontants", "grdNonAffectes", "grdHors"})
        QVERIFY2(fills_width(test::child<QTableWidget>(t.w.get(), name)), name);

    // The account to "hors", kept as a rule.
    t.keys(Qt::Key_A, Qt::AltModifier);
    // The remaining row is an account, so the same combo box now offers targets instead of
    // sub-sections.
    QTest::keyClick(choice, Qt::Key_End); // the last target
    QVERIFY(choice->currentText().startsWith("hors"));
    t.keys(Qt::Key_T, Qt::AltModifier);
    QTRY_COMPARE(unmapped->rowCount(), 0);
    QVERIFY(import->isEnabled());
    // Both assignments are in the database before the import is run, while the charge amounts are
    // still zero: assigning and importing are separate writes.
    QCOMPARE(t.ws.scalar("SELECT cible FROM regle_compte WHERE prefixe = '8011'").toString(), "hors");
    QCOMPARE(t.ws.scalar("SELECT numSSI FROM uf_ssi WHERE uf = '9999'").toInt(), numSSI_of(t.ws, "Chirurgie"));
    QCOMPARE(t.groupe("groupe2", "Médecine"), 0.0);

    t.keys(Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(!t.w->isVisible());
    QCOMPARE(t.w->result(), int(QDialog::Accepted));
    // Two sub-sections change: Médecine through UF 1101 and Chirurgie through UF 9999, which was
    // mapped above.
    QCOMPARE(t.ws.ui.last_text(), "Balance importée : 2 sous-sections modifiées.");
    QCOMPARE(t.groupe("groupe2", "Médecine"), 1000.5);
    QCOMPARE(t.groupe("groupe3", "Médecine"), 200.0);
    QCOMPARE(t.groupe("groupe2", "Chirurgie"), 300.0);
}

void TestBalanceWindow::partial_import_and_cancel()
{
    {
        // Escape: nothing written.
        Window t;
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.keys(Qt::Key_Escape);
        QVERIFY(!t.w->isVisible());
        QCOMPARE(t.groupe("groupe2", "Médecine"), 0.0);
        QVERIFY(t.ws.ui.shown().isEmpty());
    }
    // A second Window brings its own workspace, so nothing from the cancelled one carries over.
    Window t;
    QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
    auto* import = test::child<QPushButton>(t.w.get(), "btnImporter");
    t.keys(Qt::Key_S, Qt::AltModifier);
    QTRY_VERIFY(test::child<QCheckBox>(t.w.get(), "chkPartiel")->isChecked());
    // With the partial box checked, the import is allowed although both rows are still unassigned.
    QVERIFY(import->isEnabled());
    t.keys(Qt::Key_I, Qt::AltModifier);
    QTRY_VERIFY(!t.w->isVisible());
    QCOMPARE(t.w->result(), int(QDialog::Accepted));
    QCOMPARE(t.groupe("groupe2", "Médecine"), 1000.5);
    // The 300 of UF 9999 had no sub-section and was left out, while the amounts of UF 1101 were
    // written.
    QCOMPARE(t.groupe("groupe2", "Chirurgie"), 0.0);
}

// Each list shows eight rows at least when the screen has room for them.
void TestBalanceWindow::lists_show_eight_rows()
{
    Window t;
    QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
    // The eight rows are promised only where there is room, so a screen under 800 pixels fails
    // here, with its cause visible, instead of in the loop.
    QVERIFY(t.w->screen()->availableGeometry().height() >= 800);
    for (const char* name : {"grdMontants", "grdNonAffectes", "grdHors"}) {
        const auto* list = test::child<QTableWidget>(t.w.get(), name);
        // The viewport leaves out the header, so its height is the room for rows alone.
        QVERIFY2(list->viewport()->height() >= 8 * list->verticalHeader()->defaultSectionSize(),
                 qPrintable(QStringLiteral("%1: %2 pixels").arg(QLatin1String(name)).arg(list->viewport()->height())));
    }
}

// "Importer la balance…" asks for the file in the working folder, not wherever the program
// was started from; closing the dialog imports nothing.
void TestBalanceWindow::file_chosen_from_the_working_folder()
{
    test::Workspace ws;
    ws.configure();
    QString shown;
    // The dialog is modal: it is read and closed once it shows.
    QTimer::singleShot(0, [&] {
        // This runs inside the dialog's own event loop, while open_balance_import is still
        // waiting. If no file dialog is up, shown stays empty and the comparison below fails.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = dialog->directory().absolutePath();
        dialog->reject();
    });
    // If the two folders were the same, the test would pass even for a dialog that opens in the
    // current folder.
    QVERIFY(QDir::currentPath() != QDir(ws.state.working_dir).absolutePath());
    open_balance_import(ws.state, ws.ui, nullptr);
    QCOMPARE(shown, QDir(ws.state.working_dir).absolutePath());
    QVERIFY(ws.ui.shown().isEmpty());
}

// Widgets need a QApplication, which this macro creates, so this test wants a platform with
// windows.
QTEST_MAIN(TestBalanceWindow)
#include "tst_balance_window.moc"
