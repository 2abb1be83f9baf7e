// The "Exporter la base" dialog and its menu item: the choices map to the export's request,
// and Cancel leaves everything as it was.

#include "app/main_window.h"
#include "export/export_dialog.h"
#include "export/restore.h"
#include "export/restore_dialog.h"
#include "export/zip_writer.h"
#include "support/widgets.h"
#include "support/workspace.h"
#include "zip_tools.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace tolka;

namespace {

// Call it before the action that opens the dialog: that action returns only once the dialog is
// closed, so nothing placed after it could press a button. What the callback captures by reference
// must live until then.
void when_dialog_shown(std::function<void(ExportDialog*)> act)
{
    test::when_modal_shown<ExportDialog>(std::move(act));
}

// Sets an environment variable for its lifetime.
class EnvGuard {
public:
    // The members are initialised before the body runs, so the old value is read before it is
    // overwritten.
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        // Restores a variable that was set but empty as empty, and removes one that did not exist.
        // qgetenv() returns an empty array in both cases, which is why the flag is kept apart.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a value set since.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard; the callers pass string
    // literals.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The widget type comes first and cannot be deduced, so callers spell it out, as in
// control<QLineEdit>(&dialog, "txtDestination").
template <typename W>
W* control(QWidget* dialog, const char* name)
{
    return test::child<W>(dialog, name);
}

} // namespace

// The tests approach the dialogs at two levels: some build a dialog directly and read its result,
// others trigger the menu item and go through the export itself. The last slot has no data table
// and runs once.
class TestExportWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults_data();
    void defaults();
    void request_data();
    void request();
    void menu_data();
    void menu();
    void volume_roads_data();
    void volume_roads();
    void restore_list_keys_data();
    void restore_list_keys();
    void a_database_replaced_under_the_window_is_reopened();
};

void TestExportWindow::defaults_data()
{
    QTest::addColumn<bool>("has_documents");
    QTest::addColumn<QString>("folder"); // of the default archive, relative to the home folder
    QTest::newRow("in the Documents folder") << true << QStringLiteral("Documents");
    // The dot disappears when the expected path is cleaned: "<home>/./basetolka.zip" becomes
    // "<home>/basetolka.zip".
    QTest::newRow("in the home folder when there is no Documents folder") << false << QStringLiteral(".");
}

void TestExportWindow::defaults()
{
    QFETCH(bool, has_documents);
    QFETCH(QString, folder);
    QTemporaryDir home;
    // Both guards must stand before the dialog is built, since it works out its default then.
    // Declared after the folder, they restore the environment before that folder is deleted.
    const EnvGuard home_guard("HOME", QFile::encodeName(home.path()));
    // Qt reads the user's folder settings from here, so a Documents folder configured on the
    // machine running the test cannot change the result.
    const EnvGuard config_guard("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    if (has_documents)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    ExportDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Exporter la base"));
    QCOMPARE(control<QLineEdit>(&dialog, "txtDestination")->text(),
             QDir::cleanPath(QDir(home.path()).filePath(folder + QStringLiteral("/basetolka.zip"))));
    // The order of the entries is part of the contract: the other tests choose a size by its
    // index, from 0 for no split to 4 for a custom size.
    auto* volumes = control<QComboBox>(&dialog, "cmbVolumes");
    QStringList items;
    for (int i = 0; i < volumes->count(); ++i)
        items << volumes->itemText(i);
    QCOMPARE(items, (QStringList{QStringLiteral("Aucun fractionnement"), QStringLiteral("1,44 Mo (disquette)"),
                                 QStringLiteral("100 Mo"), QStringLiteral("650 Mo (CD)"), QStringLiteral("Autre taille")}));
    QCOMPARE(volumes->currentIndex(), 0);
    QCOMPARE(control<QCheckBox>(&dialog, "chkSupport")->text(),
             QStringLiteral("Demander un nouveau support pour chaque volume"));
    QCOMPARE(control<QSpinBox>(&dialog, "spnTaille")->suffix(), QStringLiteral(" Mo"));
    // With nothing touched the dialog asks for a single archive and no prompts.
    QCOMPARE(dialog.request().volume_size, quint64(0));
    QVERIFY(!dialog.request().ask_each_volume);
    // An archive to restore is looked for where the export puts it: a folder that exists.
    QCOMPARE(archive_search_folder(), QDir::cleanPath(QDir(home.path()).filePath(folder)));
    QVERIFY(QFileInfo(archive_search_folder()).isDir());
}

void TestExportWindow::request_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("custom_mo");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<bool>("asked");
    const QString zip = QStringLiteral("/media/cle/basetolka.zip");
    // The box is ticked, yet the request does not ask: without a split there is no next volume to
    // ask for.
    QTest::newRow("no split, never asks") << zip << 0 << 0 << true << zip << quint64(0) << false;
    QTest::newRow("floppy disks") << zip << 1 << 0 << true << zip << quint64(1457664) << true;
    // A "Mo" is 1024 * 1024 bytes, so 100 gives 104857600; the 650 and the custom 5 below follow
    // the same rule.
    QTest::newRow("100 Mo") << zip << 2 << 0 << false << zip << quint64(104857600) << false;
    QTest::newRow("650 Mo") << zip << 3 << 0 << false << zip << quint64(681574400) << false;
    QTest::newRow("custom size") << zip << 4 << 5 << true << zip << quint64(5242880) << true;
    QTest::newRow("name without .zip") << QStringLiteral("/media/cle/sauvegarde") << 0 << 0 << false
                                       << QStringLiteral("/media/cle/sauvegarde.zip") << quint64(0) << false;
    // $FOLDER stands for an existing folder, $DEFAULT for the default archive's folder.
    QTest::newRow("an existing folder") << QStringLiteral("$FOLDER") << 0 << 0 << false
                                        << QStringLiteral("$FOLDER/basetolka.zip") << quint64(0) << false;
    // The final slash alone marks a folder, which need not exist, whereas the row above relies on
    // the folder being there.
    QTest::newRow("a folder typed with its slash") << QStringLiteral("/media/cle/") << 0 << 0 << false
                                                   << QStringLiteral("/media/cle/basetolka.zip") << quint64(0) << false;
    QTest::newRow("a name alone goes to the default folder")
        << QStringLiteral("sauvegarde") << 0 << 0 << false << QStringLiteral("$DEFAULT/sauvegarde.zip") << quint64(0)
        << false;
}

void TestExportWindow::request()
{
    QFETCH(QString, typed);
    QFETCH(int, choice);
    QFETCH(int, custom_mo);
    QFETCH(bool, ask);
    QFETCH(QString, destination);
    QFETCH(quint64, volume_size);
    QFETCH(bool, asked);
    QTemporaryDir folder;
    // Worked out at run time, as this test leaves the home folder as it is and the default depends
    // on it.
    const QString default_folder = QFileInfo(default_export_destination()).absolutePath();
    // Goes through pointers to change both strings in place; replace() returns the same string, so
    // the two calls can be chained.
    for (QString* text : {&typed, &destination})
        text->replace(QStringLiteral("$FOLDER"), folder.path()).replace(QStringLiteral("$DEFAULT"), default_folder);
    ExportDialog dialog;
    control<QLineEdit>(&dialog, "txtDestination")->setText(typed);
    control<QComboBox>(&dialog, "cmbVolumes")->setCurrentIndex(choice);
    // Zero in the table means that the spin box keeps its initial value.
    if (custom_mo > 0)
        control<QSpinBox>(&dialog, "spnTaille")->setValue(custom_mo);
    control<QCheckBox>(&dialog, "chkSupport")->setChecked(ask);
    // The custom size can be edited only when the last entry of the list is chosen.
    QCOMPARE(control<QSpinBox>(&dialog, "spnTaille")->isEnabled(), choice == 4);
    // The request is read straight from the controls, without showing or accepting the dialog.
    const ExportRequest r = dialog.request();
    QCOMPARE(r.destination, destination);
    QCOMPARE(r.volume_size, volume_size);
    QCOMPARE(r.ask_each_volume, asked);
}

void TestExportWindow::menu_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK exports") << true;
    QTest::newRow("Cancel writes nothing") << false;
}

void TestExportWindow::menu()
{
    QFETCH(bool, accept);
    test::Workspace ws;
    ws.configure();
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    MainWindow window(ws.state, ws.ui);
    QAction* item = window.item(QStringLiteral("mnuexp"));
    // The pointer is tested first, so a menu item that is not found fails the check instead of
    // crashing.
    QVERIFY(item && item->isEnabled());
    // Registered ahead of trigger(), which returns only when the dialog has closed and, after OK,
    // the export is over. The checks that follow can therefore look at the files at once.
    when_dialog_shown([&](ExportDialog* dialog) {
        control<QLineEdit>(dialog, "txtDestination")->setText(zip_path);
        QTest::mouseClick(control<QPushButton>(dialog, accept ? "btnOK" : "btnCancel"), Qt::LeftButton);
    });
    item->trigger();
    if (accept) {
        QCOMPARE(test::folder_files(out.path()), QStringList{QStringLiteral("basetolka.zip")});
        QCOMPARE(ws.ui.shown().size(), 1);
        QCOMPARE(ws.ui.last_text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Exportation réalisée avec succès"));
    } else {
        // Cancel must leave neither a file nor a message.
        QVERIFY(test::folder_files(out.path()).isEmpty());
        QVERIFY(ws.ui.shown().isEmpty());
    }
    // The application's own connection must still write after either choice. Restarting reads the
    // name back from the database, which shows that the change reached the file and not just the
    // state in memory.
    ws.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("Après l'export")});
    QCOMPARE(int(ws.restart()), int(StartupResult::Ready));
    QCOMPARE(ws.state.libelle_etab, QStringLiteral("Après l'export"));
}

// The prompts answered along the road: every one OK, or Cancel at one of them.
enum class Prompts { AllOk, CancelSecond, CancelLast };
// Needed to use the enumeration as a test column.
Q_DECLARE_METATYPE(Prompts)

void TestExportWindow::volume_roads_data()
{
    QTest::addColumn<QString>("typed"); // in the destination box, relative to the output folder
    // Doubles as the number of Down presses made in the list of sizes.
    QTest::addColumn<int>("choice");
    // Zero stands for the floppy size; another value is typed into the spin box.
    QTest::addColumn<int>("custom_mo");
    QTest::addColumn<bool>("ask");
    QTest::addColumn<Prompts>("prompts");
    QTest::addColumn<QString>("archive"); // the last volume's name
    QTest::newRow("floppy disks, none asked for")
        << QStringLiteral("basetolka.zip") << 1 << 0 << false << Prompts::AllOk << QStringLiteral("basetolka.zip");
    QTest::newRow("custom size, every volume asked for")
        << QStringLiteral("sauvegarde") << 4 << 1 << true << Prompts::AllOk << QStringLiteral("sauvegarde.zip");
    QTest::newRow("Cancel at the second volume")
        << QStringLiteral("basetolka.zip") << 4 << 1 << true << Prompts::CancelSecond << QStringLiteral("basetolka.zip");
    QTest::newRow("Cancel at the last volume")
        << QStringLiteral("basetolka.zip") << 1 << 0 << true << Prompts::CancelLast << QStringLiteral("basetolka.zip");
}

// From the menu through the dialog to the volume prompts: the files left, the messages, and
// the database still the application's own.
void TestExportWindow::volume_roads()
{
    QFETCH(QString, typed);
    QFETCH(int, choice);
    QFETCH(int, custom_mo);
    QFETCH(bool, ask);
    QFETCH(Prompts, prompts);
    QFETCH(QString, archive);
    test::Workspace ws;
    ws.configure();
    test::grow(ws, 3000000);
    // The size the dialog is expected to request, computed apart from it so that the trial export
    // below cuts the database in the same way.
    const quint64 volume_size = custom_mo > 0 ? quint64(custom_mo) * bytes_per_mo : floppy_volume_size;
    int volumes = 0;
    {
        // A trial export counts the volumes, because compression makes their number hard to
        // predict. The prompts expected later are derived from this count.
        QTemporaryDir scratch;
        volumes = int(
            export_database(ws.state, ws.ui, ExportRequest{scratch.filePath(QStringLiteral("b.zip")), volume_size, false})
                .written.size());
        // With three volumes or more the second is never the last, so the two Cancel rows really
        // stop at different points.
        QVERIFY(volumes >= 3);
        // Forgets the message of the trial, so that only the run from the menu is counted.
        ws.ui.clear();
    }
    if (ask) {
        // The first volume is asked for too.
        const int oks = prompts == Prompts::AllOk ? volumes : prompts == Prompts::CancelSecond ? 1 : volumes - 1;
        // The answers are queued in advance because the prompts appear while trigger() is still
        // running. With 3 volumes, AllOk queues three OK, CancelSecond one OK then Cancel, and
        // CancelLast two OK then Cancel.
        for (int i = 0; i < oks; ++i)
            ws.ui.push_answer(Answer::Ok);
        if (prompts != Prompts::AllOk)
            ws.ui.push_answer(Answer::Cancel);
    }

    QTemporaryDir out;
    MainWindow window(ws.state, ws.ui);
    // The states are noted inside the callback and checked after it. A failed check in there would
    // leave only the callback, before OK is pressed, and the dialog would stay open with the test
    // waiting on it.
    bool custom_enabled = false;
    bool each_enabled = false;
    bool each_checked = false;
    when_dialog_shown([&](ExportDialog* dialog) {
        auto* destination = control<QLineEdit>(dialog, "txtDestination");
        // Selecting the proposed path first makes the typed one replace it instead of being added
        // to it.
        destination->selectAll();
        QTest::keyClicks(destination, out.filePath(typed));
        auto* sizes = control<QComboBox>(dialog, "cmbVolumes");
        sizes->setFocus();
        // Starts from entry 0, the default, so the number of presses equals the index to reach.
        for (int i = 0; i < choice; ++i)
            QTest::keyClick(sizes, Qt::Key_Down);
        auto* custom = control<QSpinBox>(dialog, "spnTaille");
        custom_enabled = custom->isEnabled();
        if (custom_mo > 0) {
            // Selects the number without its " Mo" suffix, so typing 1 gives "1 Mo".
            custom->selectAll();
            QTest::keyClicks(custom, QString::number(custom_mo));
        }
        auto* each = control<QCheckBox>(dialog, "chkSupport");
        each_enabled = each->isEnabled();
        // Clicks near the left edge, on the box itself: a check box ignores clicks beyond its
        // label, and the middle of a wide one may fall there.
        if (ask)
            QTest::mouseClick(each, Qt::LeftButton, {}, QPoint(8, each->height() / 2));
        each_checked = each->isChecked();
        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
    });
    window.item(QStringLiteral("mnuexp"))->trigger();
    // No dialog may still be open once the menu action has returned.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(custom_enabled, custom_mo > 0);
    // Holds for every row, since each of them chooses a split.
    QVERIFY(each_enabled);
    QCOMPARE(each_checked, ask);

    // A prompt that was cancelled counts as shown. With 3 volumes this gives 3 for AllOk, 2 for
    // CancelSecond and 3 for CancelLast; the message of the outcome adds one.
    const int asked = !ask ? 0 : prompts == Prompts::AllOk ? volumes : prompts == Prompts::CancelSecond ? 2 : volumes;
    QCOMPARE(ws.ui.shown().size(), asked + 1);
    for (int i = 0; i < asked; ++i) {
        const auto& prompt = ws.ui.shown().at(i);
        QVERIFY(prompt.question);
        // Prompts are numbered from 1 in the order shown, so index 0 must carry N°1.
        QCOMPARE(prompt.text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Insérer la disquette N°%1").arg(i + 1));
        QCOMPARE(int(prompt.icon), int(Icon::Exclamation));
        QCOMPARE(prompt.title, QStringLiteral("Tolka"));
    }
    // Catches a prompt shown after the queued answers ran out.
    QVERIFY(!ws.ui.unanswered_question());
    const auto& outcome = ws.ui.shown().last();
    QCOMPARE(outcome.title, QStringLiteral("Tolka"));
    const QString zip_path = out.filePath(archive);
    if (prompts == Prompts::AllOk) {
        QCOMPARE(outcome.text.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Exportation réalisée avec succès"));
        QCOMPARE(int(outcome.icon), int(Icon::Information));
        QStringList names;
        // Stops one short because the last volume bears the archive's own name: with 3 volumes,
        // indexes 0 and 1 give the numbered parts and the .zip is added after the loop.
        for (int i = 0; i + 1 < volumes; ++i)
            names << QFileInfo(zip::volume_path(zip_path, i)).fileName();
        names << archive;
        names.sort();
        QCOMPARE(test::folder_files(out.path()), names);
        // No volume may exceed the medium it is meant for; only being smaller is allowed.
        for (const QString& name : names)
            QVERIFY2(QFileInfo(out.filePath(name)).size() <= qint64(volume_size), qPrintable(name));
        const test::ProgramRun tested = test::run_program(
            test::required_program(QStringLiteral("7z"), QStringLiteral("p7zip-full")), {QStringLiteral("t"), zip_path});
        QVERIFY2(tested.exit_code == 0, tested.output.constData());
    } else {
        QCOMPARE(outcome.text, QStringLiteral("Erreur n° 1 : Exportation annulée : le volume suivant n'a pas été fourni."));
        QCOMPARE(int(outcome.icon), int(Icon::Critical));
        // The volumes accepted before the Cancel must be gone too. When it falls at the last
        // prompt, all the others had already been agreed to.
        QVERIFY(test::folder_files(out.path()).isEmpty());
    }
    // The busy state must end after a cancelled export as well as after a successful one.
    QVERIFY(!ws.ui.busy());
    ws.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("Après l'export")});
    QCOMPARE(int(ws.restart()), int(StartupResult::Ready));
    QCOMPARE(ws.state.libelle_etab, QStringLiteral("Après l'export"));
}

void TestExportWindow::restore_list_keys_data()
{
    QTest::addColumn<int>("backups");
    QTest::addColumn<QList<int>>("keys");
    // Counts rows from 0, the newest backup.
    QTest::addColumn<int>("selected"); // -1: none, Restaurer disabled

    const int down = Qt::Key_Down;
    QTest::newRow("focus only") << 3 << QList<int>{} << -1;
    // With a single row these keys have nowhere to move, so merely moving the current row would
    // leave nothing selected. The three rows for one backup make sure the key selects it all the
    // same.
    QTest::newRow("one backup, Down") << 1 << QList<int>{down} << 0;
    QTest::newRow("one backup, End") << 1 << QList<int>{int(Qt::Key_End)} << 0;
    QTest::newRow("one backup, Page Down") << 1 << QList<int>{int(Qt::Key_PageDown)} << 0;
    // The first key press selects the row that already has the focus instead of stepping past it,
    // so Down gives 0 and a second Down gives 1.
    QTest::newRow("three, Down is the newest") << 3 << QList<int>{down} << 0;
    QTest::newRow("three, Up is the newest") << 3 << QList<int>{int(Qt::Key_Up)} << 0;
    QTest::newRow("three, Down Down") << 3 << QList<int>{down, down} << 1;
    QTest::newRow("three, End is the oldest") << 3 << QList<int>{int(Qt::Key_End)} << 2;
    QTest::newRow("three, End then Home") << 3 << QList<int>{int(Qt::Key_End), int(Qt::Key_Home)} << 0;
}

// The backups list reached with the keyboard: its first row has the focus but is not
// selected, and what the arrow keys leave selected is what "Restaurer" restores.
void TestExportWindow::restore_list_keys()
{
    QFETCH(int, backups);
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);

    QList<BackupInfo> infos;
    // A fixed moment keeps the list the same at each run. Each later entry is one day older, so
    // the list is passed with the newest first.
    const QDateTime newest(QDate(2026, 12, 18), QTime(9, 30));
    // Taken in turn by index; with at most three backups each row has a different reason, and a
    // text shown on the wrong row is noticed.
    const BackupReason reasons[] = {BackupReason::BeforeRestore, BackupReason::Daily, BackupReason::BeforeYearCopy};
    for (int i = 0; i < backups; ++i)
        infos.append(
            {QStringLiteral("/sauvegardes/b%1.mdb").arg(i), newest.addDays(-i), 4096, reasons[i % 3], newest.addDays(-i)});
    RestoreDialog dialog(infos);
    dialog.show();
    // Key presses and focus count only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* list = control<QTreeWidget>(&dialog, "lstBackups");
    // Each row says why its backup was made.
    for (int i = 0; i < backups; ++i)
        QCOMPARE(list->topLevelItem(i)->text(1), backup_reason_text(reasons[i % 3]));
    auto* restore = control<QPushButton>(&dialog, "btnRestore");
    // Gives the focus as the Tab key would, since the reason can affect how a view reacts.
    list->setFocus(Qt::TabFocusReason);
    // The list must have a current row at this point, even in the row of the table where nothing
    // ends up selected.
    QVERIFY(list->currentItem());
    for (int key : keys)
        QTest::keyClick(list, Qt::Key(key));

    const QList<QTreeWidgetItem*> chosen = list->selectedItems();
    // An empty selection is turned into -1 to match the table.
    QCOMPARE(chosen.isEmpty() ? -1 : list->indexOfTopLevelItem(chosen.first()), selected);
    // The button follows the selection, not the focus: with a current row that is not selected it
    // stays disabled.
    QCOMPARE(restore->isEnabled(), selected >= 0);
    if (selected < 0)
        return;
    // Reached only with a selected row; click() does nothing on a disabled button, so the dialog
    // would not be accepted.
    restore->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The path given back must be that of the selected row. The files need not exist, as nothing
    // is restored here.
    QCOMPARE(dialog.source(), infos.at(selected).path);
}

// Another window restored an archive: this one says so at its next menu choice and works on
// the restored database from then on.
void TestExportWindow::a_database_replaced_under_the_window_is_reopened()
{
    test::Workspace first;
    // The name stored in the archive. It is changed right after the export, so the archive and the
    // live database can be told apart by this one value.
    first.configure(QStringLiteral("750000001"), 2024, QStringLiteral("Nom de l'archive"));
    QTemporaryDir out;
    const QString zip = out.filePath(QStringLiteral("basetolka.zip"));
    QCOMPARE(export_database(first.state, first.ui, ExportRequest{zip, 0, false}).code, int(ExportOk));
    first.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("Nom d'avant")});

    // A second workspace on the same folder, with its own state and connection, plays the other
    // window. It is opened before the restore, so it starts on the database about to be replaced.
    test::Workspace second(first.dir());
    QCOMPARE(second.state.libelle_etab, QStringLiteral("Nom d'avant"));
    MainWindow window(second.state, second.ui);
    // Agrees to the question that the restore asks first.
    first.ui.script({Answer::Yes});
    QCOMPARE(int(restore_database(first.state, first.ui, RestoreRequest{zip, QDateTime::currentDateTime(), {}}).status),
             int(RestoreStatus::Restored));

    // Only messages from the menu choice onwards are to be counted.
    second.ui.clear();
    bool shown = false;
    // Cancel keeps the export from adding a message of its own, so the single one expected below
    // can only concern the reopened database.
    when_dialog_shown([&](ExportDialog* dialog) {
        shown = true;
        QTest::mouseClick(control<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    window.item(QStringLiteral("mnuexp"))->trigger();
    // The menu choice must still be carried out after the reopening, not swallowed by it.
    QVERIFY(shown);
    QCOMPARE(second.ui.shown().size(), 1);
    QVERIFY2(second.ui.last_text().contains(QStringLiteral("la base restaurée est rouverte")),
             qPrintable(second.ui.last_text()));
    // The values held in memory must have been read again too, not just the connection reopened.
    QCOMPARE(second.state.libelle_etab, QStringLiteral("Nom de l'archive"));
    // Written through one connection and read through the other: a second window still on the
    // replaced database would write where the first does not look, and the names would differ.
    second.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("Écrit par la seconde")});
    QCOMPARE(first.scalar(QStringLiteral("SELECT libelle FROM config")).toString(), QStringLiteral("Écrit par la seconde"));
}

// Creates a full QApplication, which the widgets require, so a Qt platform plugin must be
// available when the test runs.
QTEST_MAIN(TestExportWindow)
#include "tst_export_window.moc"
