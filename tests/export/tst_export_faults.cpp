// The export under faults injected for real: another connection in WAL mode, a system
// temporary folder that cannot be used, an export killed part-way, a destination that can
// hold only one archive, and destinations that are wrong usage.

#include "core/staged_file.h"
#include "data/database.h"
#include "export/export.h"
#include "support/cli_runner.h"
#include "support/files.h"
#include "support/small_filesystem.h"
#include "support/workspace.h"
#include "zip_tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

using namespace tolka;

// Lets Answer be the type of a test column: the data tables store it in a QVariant and QFETCH
// reads it back from there.
Q_DECLARE_METATYPE(tolka::Answer)

namespace {

// The name the database must have inside the archive. archived_content() opens this file after
// extraction, so a renamed entry makes its callers fail.
const QString entry_name = QStringLiteral("vaviveruv2.mdb");
// The leading newline belongs to the check: the notice must be a paragraph of its own at the very
// end of the success message, where endsWith() looks for it.
const QString k_replaced = QStringLiteral("\nL'archive précédente a été remplacée : le support n'avait pas la place de "
                                          "garder les deux.");

// The archives are read back with an outside program, so an error shared by the project's own
// writer and reader cannot go unnoticed.
QString seven_zip_program()
{
    return test::required_program(QStringLiteral("7z"), QStringLiteral("p7zip-full"));
}

// The database held by the archive, as 7-Zip extracts it.
QStringList archived_content(const QString& zip_path)
{
    // Removed with its content on return, so the database is read before the function ends.
    QTemporaryDir extract;
    // 7-Zip wants the folder glued to the -o switch, with no space between them, hence one joined
    // argument.
    const test::ProgramRun run = test::run_program(seven_zip_program(),
                                                   {QStringLiteral("x"), QStringLiteral("-o") + extract.path(), zip_path});
    // A failed extraction becomes a one-line list holding the output of 7-Zip. It matches no
    // expected row, so the caller's check fails rather than comparing an absent database.
    if (run.exit_code != 0)
        return {QStringLiteral("7z failed: ") + QString::fromLocal8Bit(run.output)};
    return test::database_content(extract.filePath(entry_name));
}

// The "t" command decompresses the entries and checks their checksums without writing them. For a
// split set the path of the .zip is enough, as 7-Zip finds the other volumes beside it by name.
bool archive_tests_whole(const QString& zip_path)
{
    return test::run_program(seven_zip_program(), {QStringLiteral("t"), zip_path}).exit_code == 0;
}

// What an export in progress leaves behind once killed.
bool is_staging_file(const QString& name)
{
    // Two kinds of leftovers count: working copies, known by their prefix, and files staged under
    // a temporary name, for which staged_final_name() finds the name they were meant to take.
    return name.startsWith(QLatin1String(".tolka-export-")) || !staged_final_name(name).isEmpty();
}

QStringList staging_files(const QString& dir)
{
    // Keeps the order of folder_files(). An empty result is what the tests compare with to show
    // that a folder was cleared.
    QStringList found;
    for (const QString& name : test::folder_files(dir))
        if (is_staging_file(name))
            found << name;
    return found;
}

test::CliRun cli_export(const QString& working, const QString& zip_path, quint64 volume_size)
{
    QStringList args{QStringLiteral("export"), zip_path};
    // Zero means one unsplit archive, and the option is then left out altogether; 131072 is passed
    // as "--volume-size 131072".
    if (volume_size)
        args << QStringLiteral("--volume-size") << QString::number(volume_size);
    return test::run_cli(working, args);
}

} // namespace

// Qt Test calls each slot once per row of the table filled by the slot of the same name ending in
// _data. Every run makes its own workspace and destination, so a row that fails leaves nothing for
// the next one to trip over.
class TestExportFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshot_holds_every_commit_data();
    void snapshot_holds_every_commit();
    void staging_beside_the_database();
    void killed_export_keeps_earlier_archive_data();
    void killed_export_keeps_earlier_archive();
    void destination_with_room_for_one_data();
    void destination_with_room_for_one();
    void wrong_destination_is_usage_data();
    void wrong_destination_is_usage();
};

void TestExportFaults::snapshot_holds_every_commit_data()
{
    // The values streamed into a row must follow the order of the addColumn() calls, and QFETCH
    // finds them by these names.
    QTest::addColumn<bool>("wal");
    QTest::addColumn<bool>("reader_open");
    QTest::newRow("WAL, commit not yet checkpointed") << true << false;
    QTest::newRow("WAL, another connection reading") << true << true;
    QTest::newRow("rollback journal, another connection reading") << false << true;
}

// What another connection committed is in the archive, also while it sits in the
// write-ahead log only, and while a reader holds its snapshot open.
void TestExportFaults::snapshot_holds_every_commit()
{
    QFETCH(bool, wal);
    QFETCH(bool, reader_open);
    test::Workspace ws;
    ws.configure();
    Database other;
    // What open() returns converts to true on failure, hence the negation.
    QVERIFY(!other.open(ws.state.chemin_base));
    if (wal)
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA journal_mode=WAL")).toString(), QStringLiteral("wal"));
    // No transaction is opened on this connection, so each statement commits by itself and both
    // are finished before the export starts.
    other.exec(QStringLiteral("CREATE TABLE note (t TEXT)"));
    other.exec(QStringLiteral("INSERT INTO note (t) VALUES (?)"), {QStringLiteral("validé ailleurs")});
    // Shows that the row tests what it claims: the log still holds data. The connection has to
    // stay open for that, since SQLite checkpoints and deletes the log when the last connection
    // closes.
    if (wal)
        QVERIFY(QFileInfo(ws.state.chemin_base + QStringLiteral("-wal")).size() > 0);
    Database reader;
    QVERIFY(!reader.open(ws.state.chemin_base));
    // Optional so that only the rows with a reader begin a transaction. Declared after the
    // connection, it is destroyed before it.
    std::optional<Transaction> reading;
    if (reader_open) {
        reading.emplace(reader);
        // The query matters beyond its result: in a deferred transaction SQLite takes the snapshot
        // at the first read, not at BEGIN. From here the reader holds it until the end of the
        // test.
        QVERIFY(reader.scalar(QStringLiteral("SELECT count(*) FROM note")).toInt() == 1);
    }

    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    // Volume size 0 asks for a single archive, and false for no prompt before each volume.
    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, 0, false});
    QCOMPARE(result.code, int(ExportOk));
    const QStringList archived = archived_content(zip_path);
    QVERIFY(archived.contains(QStringLiteral("note|validé ailleurs")));
    // Comparing the whole content also catches rows lost or added elsewhere than in the new table.
    QCOMPARE(archived, test::database_content(ws.state.chemin_base));
}

// The staging copies go to the working folder, not to the system's temporary folder (here
// one that does not exist), and are gone afterwards; what an interrupted export left there
// and beside the destination goes too, and nothing else.
void TestExportFaults::staging_beside_the_database()
{
    test::Workspace ws;
    ws.configure();
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    const QStringList left_in_working{QStringLiteral(".tolka-export-a1B2c3.mdb"),
                                      QStringLiteral(".tolka-export-Zz9y8x.deflate")};
    // The second name is that of a split volume. It must go although this export writes a single
    // archive, because it belongs to the same base name.
    const QStringList left_beside{QStringLiteral(".basetolka.zip.0123abcd.tmp"),
                                  QStringLiteral(".basetolka.z01.89abcdef.tmp")};
    // The first has the shape of a staging file but belongs to another archive, so it must
    // survive; the second is an ordinary file.
    const QStringList others{QStringLiteral(".autre.zip.0123abcd.tmp"), QStringLiteral("notes.txt")};
    // Listed before the leftovers are created. Finding the same list after the export shows both
    // that they were cleared and that the export left no copy of its own.
    const QStringList working_before = test::folder_files(ws.dir());
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    for (const QString& name : left_in_working)
        QFile(ws.path(name)).open(QIODevice::WriteOnly);
    for (const QString& name : left_beside + others)
        QFile(out.filePath(name)).open(QIODevice::WriteOnly);

    const QByteArray tmpdir = qgetenv("TMPDIR");
    // Set only after the test has made its own temporary folders, which depend on the same
    // variable.
    qputenv("TMPDIR", QFile::encodeName(out.filePath(QStringLiteral("absent"))));
    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, 0, false});
    // Put back before the first check: a failed QCOMPARE returns at once and would leave the whole
    // process with the unusable folder.
    qputenv("TMPDIR", tmpdir);

    QCOMPARE(ws.ui.shown().size(), 1);
    QCOMPARE(ws.ui.last_text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Exportation réalisée avec succès"));
    QCOMPARE(result.code, int(ExportOk));
    QCOMPARE(test::folder_files(ws.dir()), working_before);
    QStringList expected = others + QStringList{QStringLiteral("basetolka.zip")};
    expected.sort();
    QCOMPARE(test::folder_files(out.path()), expected);
    QVERIFY(archive_tests_whole(zip_path));
}

void TestExportFaults::killed_export_keeps_earlier_archive_data()
{
    QTest::addColumn<quint64>("volume_size");
    // Selects which folder is watched for the first staging file, and so the phase in which the
    // kill falls.
    QTest::addColumn<bool>("while_staging"); // killed before the archive is begun
    QTest::newRow("one archive, killed while it is written") << quint64(0) << false;
    QTest::newRow("split set, killed while the volumes are written") << quint64(1457664) << false;
    QTest::newRow("killed while the database is staged") << quint64(0) << true;
}

// kill -9 of the command-line tool in the middle of an export: the earlier archive (or set)
// stands whole under its names, and the next export clears what the killed one left.
void TestExportFaults::killed_export_keeps_earlier_archive()
{
    QFETCH(quint64, volume_size);
    QFETCH(bool, while_staging);
    test::Workspace ws;
    ws.configure();
    // The database is made large so that the export lasts long enough to be caught while running.
    test::grow(ws, 40000000);
    ws.db().close();
    QTemporaryDir out;
    const QString zip_path = out.filePath(QStringLiteral("basetolka.zip"));
    QCOMPARE(cli_export(ws.dir(), zip_path, volume_size).status, 0);
    // Names mapped to bytes, so that a volume altered, missing or added is noticed later.
    const QMap<QString, QByteArray> earlier = test::folder_contents(out.path());

    // Started directly because cli_export() hands back a finished run, while this test needs a
    // process it can still kill.
    QProcess child;
    QStringList args{QStringLiteral("--dir"), ws.dir(), QStringLiteral("export"), zip_path};
    if (volume_size)
        args << QStringLiteral("--volume-size") << QString::number(volume_size);
    child.start(qEnvironmentVariable("TOLKA_CLI"), args);
    QVERIFY(child.waitForStarted());
    // The database is staged in the working folder and the archive beside its destination, so the
    // first staging file seen tells which phase has begun.
    const QString watched = while_staging ? ws.dir() : out.path();
    QElapsedTimer timer;
    timer.start();
    // The short pause makes the kill follow closely on the first staging file; the wait is bounded
    // to 60 seconds.
    while (staging_files(watched).isEmpty() && child.state() == QProcess::Running && timer.elapsed() < 60000)
        QThread::usleep(200);
    QVERIFY2(child.state() == QProcess::Running, "the export ended before it could be killed");
    // On Unix this sends SIGKILL, which cannot be caught, so none of the tool's own cleanup runs.
    child.kill();
    // The folder is read only once the process is gone and can no longer change it.
    QVERIFY(child.waitForFinished());

    // Staging files are allowed to remain after a kill, so they are taken out before the
    // comparison. Whatever is left must equal the earlier export byte for byte.
    QMap<QString, QByteArray> now = test::folder_contents(out.path());
    for (const QString& name : staging_files(out.path()))
        now.remove(name);
    QVERIFY2(now == earlier, "the earlier archive is no longer whole under its names");

    QCOMPARE(cli_export(ws.dir(), zip_path, volume_size).status, 0);
    QCOMPARE(staging_files(out.path()), QStringList());
    QCOMPARE(staging_files(ws.dir()), QStringList());
    QVERIFY(archive_tests_whole(zip_path));
}

void TestExportFaults::destination_with_room_for_one_data()
{
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<bool>("earlier_is_an_export"); // else a small file of that name
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("one archive replaced") << quint64(0) << true << true << true << Answer::Ok;
    QTest::newRow("split set replaced") << quint64(128 * 1024) << true << true << true << Answer::Ok;
    QTest::newRow("the replacement declined") << quint64(0) << true << false << true << Answer::Cancel;
    // No question is expected here. The scripted Ok would agree to one asked by mistake, and the
    // count of messages would then give it away.
    QTest::newRow("no room even once removed") << quint64(0) << false << false << false << Answer::Ok;
}

// A medium that cannot hold the earlier archive and the new one: the earlier one gives way
// when the new one fits once it is gone, and the message says so; otherwise it stays.
void TestExportFaults::destination_with_room_for_one()
{
    QFETCH(quint64, volume_size);
    QFETCH(bool, earlier_is_an_export);
    QFETCH(bool, replaced);
    QFETCH(bool, asked);
    QFETCH(Answer, answer);
    test::SmallFilesystem medium(512);
    TOLKA_REQUIRE_MOUNTED(medium);
    test::Workspace ws;
    ws.configure();
    // Sized so that one archive fits on the medium but not two.
    test::grow(ws, 300000);
    const QString zip_path = medium.file_path(QStringLiteral("basetolka.zip"));
    if (earlier_is_an_export) {
        QCOMPARE(export_database(ws.state, ws.ui, ExportRequest{zip_path, volume_size, false}).code, int(ExportOk));
        // Changes the database after the first export, so that the new archive can be told from
        // the earlier one by its content.
        ws.db().exec(QStringLiteral("CREATE TABLE note (t TEXT)"));
        ws.db().exec(QStringLiteral("INSERT INTO note (t) VALUES (?)"), {QStringLiteral("après la première")});
    } else {
        QFile earlier(zip_path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // Only 16 bytes: removing this file frees next to nothing, so asking to replace it would
        // be pointless.
        earlier.write("ancienne archive");
        earlier.close();
        QVERIFY(medium.fill());
        // Gives back 200 * 1024 = 204800 bytes of the filled medium, too little for the new
        // archive even with the small file gone.
        QVERIFY(QFile::resize(medium.file_path(QStringLiteral("filler.bin")),
                              QFileInfo(medium.file_path(QStringLiteral("filler.bin"))).size() - 200 * 1024));
    }
    const QMap<QString, QByteArray> before = test::folder_contents(medium.path());
    // Drops the success message of the first export, so that the counts below concern the second
    // one alone.
    ws.ui.clear();
    ws.ui.script({answer});

    const ExportResult result = export_database(ws.state, ws.ui, ExportRequest{zip_path, volume_size, false});
    QCOMPARE(staging_files(medium.path()), QStringList());
    // The earlier archive is deleted first only once the user agreed (default Cancel).
    QCOMPARE(ws.ui.shown().size(), asked ? 2 : 1);
    if (asked) {
        QCOMPARE(ws.ui.shown().first().text, make_room_question());
        QCOMPARE(ws.ui.shown().first().default_button, Answer::Cancel);
    }
    if (replaced) {
        QCOMPARE(result.code, int(ExportOk));
        // Only the two ends of the message are fixed; the lines between them may vary.
        QVERIFY2(ws.ui.last_text().startsWith(QStringLiteral("Exportation réalisée avec succès\n"))
                     && ws.ui.last_text().endsWith(k_replaced),
                 qPrintable(ws.ui.last_text()));
        QVERIFY(archive_tests_whole(zip_path));
        QVERIFY(archived_content(zip_path).contains(QStringLiteral("note|après la première")));
        // The command-line tool asks the same and counts it agreed.
        const test::CliRun again = cli_export(ws.dir(), zip_path, volume_size);
        QVERIFY2(again.status == 0, qPrintable(again.err));
        // The question goes to standard error, and status 0 shows that the tool went on without an
        // answer being typed.
        QVERIFY(again.err.contains(make_room_question()));
        QVERIFY(archive_tests_whole(zip_path));
    } else {
        // A declined replacement and a lack of room end with the same code; they differ only in
        // whether the question was shown.
        QCOMPARE(result.code, int(ExportWriteFailed));
        QCOMPARE(ws.ui.failures(), 1);
        QVERIFY(test::folder_contents(medium.path()) == before);
    }
}

void TestExportFaults::wrong_destination_is_usage_data()
{
    QTest::addColumn<QString>("destination"); // "@" stands for the scratch folder
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << QString() << QStringLiteral("Aucune archive n'est indiquée");
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("Aucune archive n'est indiquée");
    // Only the start of the message is given, because the path after it changes with the temporary
    // folder.
    QTest::newRow("missing folder") << QStringLiteral("@/absent/") << QStringLiteral("Le dossier ");
}

void TestExportFaults::wrong_destination_is_usage()
{
    QFETCH(QString, destination);
    QFETCH(QString, message);
    test::Workspace ws;
    ws.configure();
    QTemporaryDir out;
    destination.replace(QLatin1Char('@'), out.path());
    const test::CliRun r = test::run_cli(ws.dir(), {QStringLiteral("export"), destination});
    // The message must open standard error, standard output stays empty, and no file may appear in
    // the scratch folder.
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(test::folder_files(out.path()), QStringList());
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestExportFaults)
#include "tst_export_faults.moc"
