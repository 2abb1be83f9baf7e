// The database export on a real working folder, judged by unzip and 7z, and what the
// program can still do with its database afterwards.

#include "export/export.h"
#include "export/zip_writer.h"
#include "support/unprivileged.h"
#include "support/workspace.h"
#include "zip_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace tolka;

namespace {

// Name of the database inside the archive. It stays the same whatever the archive itself is
// called, so extraction can ask for it by name.
const QString entry_name = QStringLiteral("vaviveruv2.mdb");

// Reads the single-file archives; the split ones go to 7z, which can follow the volumes.
QString unzip_program()
{
    return test::required_program(QStringLiteral("unzip"), QStringLiteral("unzip"));
}

QString seven_zip_program()
{
    return test::required_program(QStringLiteral("7z"), QStringLiteral("p7zip-full"));
}

// A value written after the export is read back after a new start.
void check_database_still_works(test::Workspace& ws, StartupResult started = StartupResult::Ready)
{
    // The export has to leave the connection usable, whether it succeeded, failed or was
    // cancelled.
    QVERIFY(ws.db().is_open());
    ws.db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS note (t TEXT)"));
    ws.db().exec(QStringLiteral("INSERT INTO note (t) VALUES (?)"), {QStringLiteral("après l'export")});
    // `started` is the outcome expected of the new start: a workspace that was never configured
    // reports NotConfigured, yet the note must still be there. The casts let a failed comparison
    // print the numbers.
    QCOMPARE(int(ws.restart()), int(started));
    QCOMPARE(ws.scalar(QStringLiteral("SELECT t FROM note")).toString(), QStringLiteral("après l'export"));
}

// Records whether the busy pointer was on when each message was shown.
class BusyRecordingUi : public ScriptedUi {
public:
    using ScriptedUi::ask;
    using ScriptedUi::message;
    // The pointer state is noted before the base class handles the message, so it is the state the
    // user would meet. Overriding one overload hides the others of that name, which the using
    // lines bring back.
    void message(const QString& text, Icon icon, const QString& title) override
    {
        busy_at_message << busy();
        ScriptedUi::message(text, icon, title);
    }
    Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) override
    {
        busy_at_message << busy();
        return ScriptedUi::ask(text, buttons, icon, title, default_button);
    }
    // One entry per message or question, in the order shown.
    QList<bool> busy_at_message;
};

// Lists the volumes in the order they are written: the numbered ones first, the .zip last. A count
// of 3 gives .z01, .z02 and .zip; a count of 1 gives the .zip alone.
QStringList expected_volumes(const QString& zip_path, int count)
{
    QStringList paths;
    for (int i = 0; i + 1 < count; ++i)
        paths << zip::volume_path(zip_path, i);
    paths << zip_path;
    return paths;
}

} // namespace

class TestExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plain_archive_data();
    void plain_archive();
    void split_archive();
    void cancel_at_volume_data();
    void cancel_at_volume();
    void existing_archive_replaced_data();
    void existing_archive_replaced();
    void failures_data();
    void failures();
    void unreadable_file_skipped();
    void old_archive_kept_on_failure();
    void messages_without_busy_pointer_data();
    void messages_without_busy_pointer();
    void command_line();
};

void TestExport::plain_archive_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("in_working_folder");
    QTest::addColumn<bool>("relative"); // typed relative to the current folder, the output folder
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("archive");
    const QString zip = QStringLiteral("basetolka.zip");
    QTest::newRow("configured database") << true << false << false << zip << zip;
    QTest::newRow("schema only") << false << false << false << zip << zip;
    QTest::newRow("in the working folder") << true << true << false << zip << zip;
    // The typed name is that of the live database in its own folder. The export must add .zip to
    // it instead of writing over the database.
    QTest::newRow("named as the database file")
        << true << true << false << QStringLiteral("vaviveruv2.mdb") << QStringLiteral("vaviveruv2.mdb.zip");
    QTest::newRow("relative path") << true << false << true << zip << zip;
    QTest::newRow("dot segment") << true << false << false << QStringLiteral("./basetolka.zip") << zip;
}

// One ordinary archive that unzip reads back as the database; the database file itself is
// never overwritten, whatever the destination is named or however its path is spelt (in the
// system's own separators too).
void TestExport::plain_archive()
{
    QFETCH(bool, configured);
    QFETCH(bool, in_working_folder);
    QFETCH(bool, relative);
    QFETCH(QString, typed);
    QFETCH(QString, archive);
    test::Workspace ws;
    if (configured)
        ws.configure();
    // Drops whatever was shown while configuring, so the comparison below sees the export's
    // messages alone.
    ws.ui.clear();
    QTemporaryDir scratch;
    const QDir out(in_working_folder ? ws.dir() : scratch.path());
    // Taken before the export, because the working folder already holds the database and perhaps
    // other files.
    const QStringList before = test::folder_files(out.path());
    const QString zip_path = out.filePath(archive);
    // The current folder belongs to the whole process, so it is saved here and put back after the
    // export.
    const QString previous_folder = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(out.path()));
    // Volume size 0 asks for one undivided archive, and false means that no disk is asked for.
    const ExportResult result = export_database(
        ws.state, ws.ui, ExportRequest{QDir::toNativeSeparators(relative ? typed : out.filePath(typed)), 0, false});
    // Restored before the first check: a failing check returns at once and would leave the later
    // tests in a temporary folder.
    QDir::setCurrent(previous_folder);
    // Exactly one new name is allowed, so a temporary file left behind fails the test as well.
    // Sorted to match the order of the folder listing.
    QStringList expected = before + QStringList{archive};
    expected.sort();
    QCOMPARE(test::folder_files(out.path()), expected);
    QCOMPARE(result.code, int(ExportOk));
    QCOMPARE(result.written.size(), 1);
    // The written path may be relative or contain "./", so it is resolved against the output
    // folder, and both sides are compared in canonical form.
    QCOMPARE(QFileInfo(out, result.written.first()).canonicalFilePath(), QFileInfo(zip_path).canonicalFilePath());
    // The message names the archive written.
    QCOMPARE(ws.ui.texts(), QStringList{QStringLiteral("Exportation réalisée avec succès\nArchive : ")
                                        + QDir::toNativeSeparators(QFileInfo(zip_path).absoluteFilePath())});
    QCOMPARE(int(ws.ui.shown().last().icon), int(Icon::Information));

    const test::ProgramRun tested = test::run_program(unzip_program(), {QStringLiteral("-t"), zip_path});
    QVERIFY2(tested.exit_code == 0, tested.output.constData());
    // With -p, unzip sends the entry to its standard output, so the captured output is the
    // database file itself.
    const test::ProgramRun extracted = test::run_program(unzip_program(), {QStringLiteral("-p"), zip_path, entry_name});
    QCOMPARE(extracted.exit_code, 0);
    QVERIFY(!extracted.output.isEmpty());
    // Compares what the two databases contain; one side is given as bytes, the other as a path.
    QCOMPARE(test::database_content(extracted.output), test::database_content(ws.state.chemin_base));
    check_database_still_works(ws, configured ? StartupResult::Ready : StartupResult::NotConfigured);
}

// A database of more than three floppy disks, each volume asked for.
void TestExport::split_archive()
{
    test::Workspace ws;
    ws.configure();
    test::grow(ws, 5000000);
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    // More answers than the four volumes at least expected, since the exact number depends on how
    // well the database compresses. Those left over do no harm.
    ws.ui.script({Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok, Answer::Ok});
    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, floppy_volume_size, true});
    QCOMPARE(result.code, int(ExportOk));
    QVERIFY(result.written.size() >= 4);
    QCOMPARE(result.written, expected_volumes(zip_path, int(result.written.size())));
    // As many files as volumes: the folder was empty, so nothing else may remain in it.
    QCOMPARE(test::folder_files(out.path()).size(), result.written.size());
    for (const QString& path : result.written)
        QVERIFY2(QFileInfo(path).size() <= qint64(floppy_volume_size), qPrintable(path));

    // The first question says that what the media held under that name is replaced.
    QStringList prompts{QStringLiteral("Insérer la disquette N°1\nL'archive précédente de ce nom sur ces supports sera "
                                       "remplacée : elle ne peut pas être gardée quand les supports sont changés en "
                                       "cours d'exportation.")};
    // The first disk has its own longer prompt above, so the short ones start at 2.
    for (int n = 2; n <= result.written.size(); ++n)
        prompts << QStringLiteral("Insérer la disquette N°%1").arg(n);
    // The message names every volume.
    QStringList names;
    for (const QString& path : result.written)
        names << QFileInfo(path).fileName();
    // The folder and the names go into one arg() call, which replaces both markers in a single
    // pass. With separate calls, a folder name containing "%3" would receive the list of names.
    prompts << QStringLiteral("Exportation réalisée avec succès\nArchive en %1 volumes, dans %2 : %3")
                   .arg(result.written.size())
                   .arg(QDir::toNativeSeparators(out.path()), names.join(QStringLiteral(", ")));
    // For n volumes, n prompts and then the result: the whole exchange in order.
    QCOMPARE(ws.ui.texts(), prompts);
    QCOMPARE(int(ws.ui.shown().first().icon), int(Icon::Exclamation));
    QVERIFY(ws.ui.shown().first().question);

    // Naming the .zip is enough: 7z finds the numbered volumes beside it.
    const test::ProgramRun tested = test::run_program(seven_zip_program(), {QStringLiteral("t"), zip_path});
    QVERIFY2(tested.exit_code == 0, tested.output.constData());
    QTemporaryDir extract;
    // 7z wants the output folder attached to -o without a space, hence the concatenation.
    const test::ProgramRun extracted = test::run_program(
        seven_zip_program(), {QStringLiteral("x"), QStringLiteral("-o") + extract.path(), zip_path});
    QVERIFY2(extracted.exit_code == 0, extracted.output.constData());
    QCOMPARE(test::database_content(extract.filePath(entry_name)), test::database_content(ws.state.chemin_base));
    check_database_still_works(ws);
}

// The last answer of each list is the Cancel, so its position is the volume at which the export
// stops: Ok, Ok, Cancel stops at the third.
void TestExport::cancel_at_volume_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("earlier"); // an earlier split archive of that name in the folder
    QTest::newRow("first volume") << QList<Answer>{Answer::Cancel} << false;
    QTest::newRow("second volume") << QList<Answer>{Answer::Ok, Answer::Cancel} << false;
    QTest::newRow("third volume") << QList<Answer>{Answer::Ok, Answer::Ok, Answer::Cancel} << false;
    QTest::newRow("second volume, earlier archive kept") << QList<Answer>{Answer::Ok, Answer::Cancel} << true;
    QTest::newRow("third volume, earlier archive kept") << QList<Answer>{Answer::Ok, Answer::Ok, Answer::Cancel} << true;
}

// Cancelled at any volume, the export leaves the folder as it found it: nothing of its own,
// and an earlier archive of that name whole.
void TestExport::cancel_at_volume()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, earlier);
    test::Workspace ws;
    ws.configure();
    test::grow(ws, 5000000);
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    // Made without prompts, so it uses up no answers. Its message is cleared to keep the count
    // below exact.
    if (earlier) {
        QCOMPARE(export_database(ws.state, ws.ui, ExportRequest{zip_path, floppy_volume_size, false}).code, int(ExportOk));
        ws.ui.clear();
    }
    // Names with their bytes, so that a rewritten file is noticed even when its name and size are
    // unchanged.
    QMap<QString, QByteArray> before;
    for (const QString& name : test::folder_files(out.path()))
        before.insert(name, test::file_bytes(out.filePath(name)));
    for (Answer a : answers)
        ws.ui.push_answer(a);
    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, floppy_volume_size, true});
    QCOMPARE(result.code, int(ExportCancelled));
    QVERIFY(result.written.isEmpty());
    QMap<QString, QByteArray> after;
    for (const QString& name : test::folder_files(out.path()))
        after.insert(name, test::file_bytes(out.filePath(name)));
    // The names are compared first because a difference in them is easier to read than one in the
    // contents.
    QCOMPARE(after.keys(), before.keys());
    QVERIFY(after == before);
    if (earlier) {
        const test::ProgramRun tested = test::run_program(seven_zip_program(), {QStringLiteral("t"), zip_path});
        QVERIFY2(tested.exit_code == 0, tested.output.constData());
    }
    // One prompt per answer, the cancelled one included, and then the final error: Ok, Cancel
    // gives three messages.
    QCOMPARE(ws.ui.shown().size(), answers.size() + 1);
    QCOMPARE(ws.ui.last_text(), QStringLiteral("Erreur n° 1 : Exportation annulée : le volume suivant n'a pas été fourni."));
    QCOMPARE(int(ws.ui.shown().last().icon), int(Icon::Critical));
    check_database_still_works(ws);
}

void TestExport::existing_archive_replaced_data()
{
    QTest::addColumn<QString>("base"); // the archive's name without ".zip"
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<int>("grow_to");
    QTest::newRow("plain archive") << QStringLiteral("basetolka") << quint64(0) << 0;
    QTest::newRow("split archive") << QStringLiteral("basetolka") << floppy_volume_size << 3000000;
    // Square brackets are wildcards in file name filters: used as a pattern, "[1]" matches the
    // character 1 and not the brackets, and the old volumes would be missed.
    QTest::newRow("name with brackets") << QStringLiteral("sauvegarde [1]") << floppy_volume_size << 3000000;
}

// An earlier archive and all of its volumes give way to the new one; other files stay.
void TestExport::existing_archive_replaced()
{
    QFETCH(QString, base);
    QFETCH(quint64, volume_size);
    QFETCH(int, grow_to);
    test::Workspace ws;
    ws.configure();
    if (grow_to > 0)
        test::grow(ws, grow_to);
    QTemporaryDir out;
    const QString zip_path = out.filePath(base + QStringLiteral(".zip"));
    // Stale volumes .z01 to .z07 and the .zip, more than the new archive needs, so that the
    // surplus ones have to be removed and not just overwritten.
    QStringList stale = expected_volumes(zip_path, 8);
    // Volume numbers can have three digits, and such a volume must go too.
    stale << out.filePath(base + QStringLiteral(".z123"));
    // Names close to those of a volume that must survive: a longer extension, a different letter
    // pattern, and a volume of another archive.
    const QStringList kept{out.filePath(base + QStringLiteral(".zip.txt")), out.filePath(base + QStringLiteral(".zz1")),
                           out.filePath(QStringLiteral("autre.z01"))};
    for (const QString& path : stale + kept) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ancienne archive");
    }
    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, volume_size, false});
    QCOMPARE(result.code, int(ExportOk));
    QCOMPARE(ws.ui.shown().size(), 1);
    // Only the first line is compared, as the rest depends on the number of volumes and on the
    // folder.
    QCOMPARE(ws.ui.last_text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Exportation réalisée avec succès"));
    // New volumes and kept files, nothing else: a stale volume still present makes the lists
    // differ.
    QStringList expected;
    for (const QString& path : result.written + kept)
        expected << QFileInfo(path).fileName();
    expected.sort();
    QCOMPARE(test::folder_files(out.path()), expected);
    const test::ProgramRun tested = test::run_program(seven_zip_program(), {QStringLiteral("t"), zip_path});
    QVERIFY2(tested.exit_code == 0, tested.output.constData());
}

void TestExport::failures_data()
{
    QTest::addColumn<QString>("destination"); // relative to a scratch folder
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<QString>("message");
    // Whether the interface must also count a failure. The refused volume size is reported without
    // one, as no file was involved.
    QTest::addColumn<bool>("file_failure");
    QTest::addColumn<bool>("read_only"); // the scratch folder
    const QString cannot_create = QStringLiteral(
        "Erreur n° 2 : Impossible de créer le fichier de l'archive (dossier absent ou protégé en écriture).");
    QTest::newRow("destination in a missing folder")
        << QStringLiteral("absent/basetolka.zip") << quint64(0) << cannot_create << true << false;
    // "fichier" is an ordinary file created by the test, so no folder of that name can hold the
    // archive.
    QTest::newRow("destination under a file")
        << QStringLiteral("fichier/basetolka.zip") << floppy_volume_size << cannot_create << true << false;
    QTest::newRow("destination in a read-only folder")
        << QStringLiteral("basetolka.zip") << quint64(0) << cannot_create << true << true;
    QTest::newRow("volume below 64 Ko")
        << QStringLiteral("basetolka.zip") << quint64(1000)
        << QStringLiteral("Erreur n° 7 : Taille de volume incorrecte : au moins 64 Ko et moins de 4 Go.") << false << false;
}

// Reported with its code; nothing is left behind and the database goes on working.
void TestExport::failures()
{
    QFETCH(QString, destination);
    QFETCH(quint64, volume_size);
    QFETCH(QString, message);
    QFETCH(bool, file_failure);
    QFETCH(bool, read_only);
    if (read_only)
        TOLKA_RUN_UNPRIVILEGED();
    test::Workspace ws;
    ws.configure();
    QTemporaryDir out;
    QFile blocker(out.filePath(QStringLiteral("fichier")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The original rights, needed to reopen the folder before the checks and before the temporary
    // folder is removed.
    const QFileDevice::Permissions writable = QFileInfo(out.path()).permissions();
    if (read_only)
        QVERIFY(QFile::setPermissions(out.path(), writable
                                                      & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser
                                                          | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
    // Tries to create a file to find out whether the rights really bind this account. If it
    // succeeds, the row cannot produce the failure it expects, so the rights are restored and the
    // row is skipped.
    if (read_only && QFile(out.filePath(QStringLiteral("essai"))).open(QIODevice::WriteOnly)) {
        QFile::setPermissions(out.path(), writable);
        QSKIP("this account writes into read-only folders (super-user, or Windows's attributes)");
    }
    const ExportResult result = export_database(ws.state, ws.ui,
                                                ExportRequest{out.filePath(destination), volume_size, false});
    // Done before the checks, since a failing one returns at once and the temporary folder could
    // then not be emptied.
    QFile::setPermissions(out.path(), writable);
    QVERIFY(result.code != ExportOk);
    QVERIFY(result.written.isEmpty());
    QCOMPARE(ws.ui.shown().size(), 1);
    QCOMPARE(ws.ui.last_text().section(QLatin1Char('\n'), 0, 0), message);
    QCOMPARE(int(ws.ui.shown().last().icon), int(Icon::Critical));
    QCOMPARE(ws.ui.failures(), file_failure ? 1 : 0);
    // The blocking file alone remains: no partial archive and no temporary file.
    QCOMPARE(test::folder_files(out.path()), QStringList{QStringLiteral("fichier")});
    check_database_still_works(ws);
}

// A file that cannot be read: the skipped-file message, then the result; an earlier archive
// stays as it was.
void TestExport::unreadable_file_skipped()
{
    // No workspace is needed: archive_file works on any path, so a missing source can stand for a
    // file that cannot be read.
    test::LocaleGuard french(test::french());
    QTemporaryDir out;
    ScriptedUi ui;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    {
        // The inner block closes the file, so its bytes are on disk before the export starts.
        QFile earlier(zip_path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("archive précédente");
    }
    const ExportResult result = archive_file(ui, out.filePath(QStringLiteral("absent.mdb")), entry_name,
                                             QDateTime::currentDateTime(), ExportRequest{zip_path, 0, false});
    QCOMPARE(result.code, int(ExportNothingArchived));
    // The outer parentheses keep the commas of the braced list from being read as extra macro
    // arguments.
    QCOMPARE(
        ui.texts(),
        (QStringList{QStringLiteral("Impossible de traiter 'vaviveruv2.mdb. Erreur n° 4 : Le fichier ne peut pas être lu."),
                     QStringLiteral("Erreur n° 5 : Aucun fichier n'a été archivé.")}));
    QCOMPARE(int(ui.shown().first().icon), int(Icon::Critical));
    QCOMPARE(test::file_bytes(zip_path), QByteArray("archive précédente"));
}

// A failure after the new archive was begun leaves the earlier archive and its volumes as they
// were, and nothing of the new one.
void TestExport::old_archive_kept_on_failure()
{
    test::Workspace ws;
    ws.configure();
    // Large enough to need several volumes at floppy size, so that the second one exists and meets
    // the obstacle below.
    test::grow(ws, 3000000);
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    // The .zip, .z01 and .z03 of an old archive; .z02 is left free for the folder created next.
    for (const QString& path : {zip_path, zip::volume_path(zip_path, 0), zip::volume_path(zip_path, 2)}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ancienne archive");
    }
    // A folder bearing the name of the second volume: that volume cannot take its place.
    QVERIFY(QDir(out.path()).mkdir(QStringLiteral("basetolka.z02")));
    const QStringList before = test::folder_files(out.path());

    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, floppy_volume_size, false});
    QVERIFY(result.code != ExportOk);
    QVERIFY(result.written.isEmpty());
    QCOMPARE(ws.ui.shown().size(), 1);
    // The number is left open: what matters here is that one numbered error is shown and that the
    // old files survive.
    QVERIFY2(ws.ui.last_text().startsWith(QStringLiteral("Erreur n° ")), qPrintable(ws.ui.last_text()));
    QCOMPARE(int(ws.ui.shown().last().icon), int(Icon::Critical));
    QCOMPARE(test::folder_files(out.path()), before);
    // The listing alone would not show an old volume that had been replaced under the same name,
    // so the bytes are checked too.
    for (const QString& path : {zip_path, zip::volume_path(zip_path, 0), zip::volume_path(zip_path, 2)})
        QCOMPARE(test::file_bytes(path), QByteArray("ancienne archive"));
    check_database_still_works(ws);
}

// Message counts: success shows the result; asking for volumes shows three prompts and the result,
// hence 4; a skipped file shows its own message and then the result, hence 2.
void TestExport::messages_without_busy_pointer_data()
{
    QTest::addColumn<QString>("source");      // relative to a scratch folder
    QTest::addColumn<QString>("destination"); // relative to a scratch folder
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("messages");
    QTest::newRow("success") << QStringLiteral("base.mdb") << QStringLiteral("basetolka.zip") << false << 1;
    QTest::newRow("volumes asked for") << QStringLiteral("base.mdb") << QStringLiteral("basetolka.zip") << true << 4;
    QTest::newRow("destination not writable")
        << QStringLiteral("base.mdb") << QStringLiteral("absent/basetolka.zip") << false << 1;
    QTest::newRow("file skipped") << QStringLiteral("absent.mdb") << QStringLiteral("basetolka.zip") << false << 2;
}

// The user answers a message with the ordinary pointer, not the hourglass.
void TestExport::messages_without_busy_pointer()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, ask);
    QFETCH(int, messages);
    QTemporaryDir dir;
    {
        QFile base(dir.filePath(QStringLiteral("base.mdb")));
        QVERIFY(base.open(QIODevice::WriteOnly));
        // Three volumes of 64 Ko: data that does not compress.
        QByteArray bytes(150000, Qt::Uninitialized);
        // The fixed seed gives the same bytes on each run. 150000 bytes are 37500 whole 32-bit
        // values, so the buffer is filled to its end; at 65536 bytes a volume they take two full
        // volumes and part of a third.
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        base.write(bytes);
    }
    BusyRecordingUi ui;
    // Used by the row that asks for volumes; the other rows leave these answers untouched.
    ui.script({Answer::Ok, Answer::Ok, Answer::Ok});
    // The result is ignored, as success and failure rows alike are judged by the pointer state at
    // each message.
    archive_file(ui, dir.filePath(source), entry_name, QDateTime::currentDateTime(),
                 ExportRequest{dir.filePath(destination), zip::min_volume_size, ask});
    QCOMPARE(ui.busy_at_message.size(), messages);
    // A list of as many false values as messages: the busy pointer was off each time.
    QCOMPARE(ui.busy_at_message, QList<bool>(messages, false));
    QVERIFY(!ui.busy());
}

void TestExport::command_line()
{
    test::Workspace ws;
    ws.configure();
    test::grow(ws, 3000000);
    // The command runs as a separate process on the same folder, so this process lets go of the
    // database first.
    ws.db().close();
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    // The path of the program comes from the environment, so the test fails when started without
    // that variable.
    const QString cli = qEnvironmentVariable("TOLKA_CLI");
    QVERIFY(!cli.isEmpty());

    const test::ProgramRun run = test::run_program(cli,
                                                   {QStringLiteral("--dir"), ws.dir(), QStringLiteral("export"), zip_path,
                                                    QStringLiteral("--volume-size"), QStringLiteral("1457664")});
    QCOMPARE(run.exit_code, 0);
    const QStringList printed = QString::fromUtf8(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Standard output carries just the paths, one per line, so that a script can read them; the
    // success message goes to the error stream. 3000000 bytes at 1457664 a volume make three.
    QCOMPARE(printed, expected_volumes(zip_path, 3));
    QVERIFY(run.errors.contains("Exportation réalisée avec succès"));
    const test::ProgramRun tested = test::run_program(seven_zip_program(), {QStringLiteral("t"), zip_path});
    QVERIFY2(tested.exit_code == 0, tested.output.constData());

    const test::ProgramRun unwritable = test::run_program(
        cli, {QStringLiteral("--dir"), ws.dir(), QStringLiteral("export"), out.filePath(QStringLiteral("absent/b.zip"))});
    // An archive that cannot be created exits with 3, which sets it apart from the 1 given for a
    // wrong argument below.
    QCOMPARE(unwritable.exit_code, 3);
    QVERIFY(unwritable.errors.contains("Erreur n° 2 : "));

    // The volume size is not a number, so the command line itself is refused.
    const test::ProgramRun usage = test::run_program(cli,
                                                     {QStringLiteral("--dir"), ws.dir(), QStringLiteral("export"), zip_path,
                                                      QStringLiteral("--volume-size"), QStringLiteral("beaucoup")});
    QCOMPARE(usage.exit_code, 1);
}

// No widgets are used here, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
