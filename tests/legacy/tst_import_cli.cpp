// tolka-cli import-access run as a real program: the conversion of the working folder's Access
// database before start-up, the merge of another file, and its exit statuses.

#include "core/backups.h"
#include "data/database.h"
#include "legacy_fixture.h"
#include "support/cli_runner.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <unistd.h>
#endif

using tolka::test::file_checksum;
using tolka::test::legacy_file;
using tolka::test::run_cli;

namespace {

// The folder's files, hidden ones included.
QStringList folder_files(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The folder holds the converted database, configured from the file, and the file renamed.
void check_converted(const QString& dir, const QByteArray& checksum)
{
    QCOMPARE(file_checksum(QDir(dir).filePath("vaviveruv2-access.mdb")), checksum);
    const auto info = run_cli(dir, {"info"});
    QCOMPARE(info.status, 0);
    QVERIFY2(info.out.contains("annee: 2003"), qPrintable(info.out));
}

} // namespace

class ImportCliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversion_then_merge();
    void statuses_data();
    void statuses();
    void interrupted_conversion_data();
    void interrupted_conversion();
    void killed_conversion_data();
    void killed_conversion();
    void earlier_conversion_offered_again();
    void conversion_waits_for_the_lock();
};

void ImportCliTest::conversion_then_merge()
{
    QTemporaryDir dir;
    QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), dir.filePath("vaviveruv2.mdb")));
    // Start-up alone refuses the Access file.
    QCOMPARE(run_cli(dir.path(), {"info"}).status, 3);

    const auto converted = run_cli(dir.path(), {"import-access"});
    QCOMPARE(converted.status, 0);
    QCOMPARE(converted.out_lines().first(), QString("SI: 6 rows"));
    QCOMPARE(converted.out_lines().mid(10), (QStringList{"tableaux: 3 rows", "750000001 2003"}));
    QVERIFY(converted.err.contains("lignes sans sous-section : 4"));
    QVERIFY(QFile::exists(dir.filePath("vaviveruv2-access.mdb")));
    const auto info = run_cli(dir.path(), {"info"});
    QCOMPARE(info.status, 0);
    QVERIFY(info.out.contains("finess: 750000001"));
    QVERIFY(info.out.contains("annee: 2003"));

    // The working database is no Access file any more.
    QCOMPARE(run_cli(dir.path(), {"import-access"}).status, 2);

    const auto refused = run_cli(dir.path(), {"import-access", dir.filePath("vaviveruv2-access.mdb")});
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.err.trimmed(), QString("Ces exercices existent déjà : 750000001 2003"));
    QVERIFY(refused.out.isEmpty());

    const auto replaced = run_cli(dir.path(), {"import-access", dir.filePath("vaviveruv2-access.mdb"), "--replace"});
    QCOMPARE(replaced.status, 0);
    QVERIFY(replaced.out_lines().contains("SSI: 8 rows"));
    // Each merge first kept the database it merged into, as a backup kept 90 days.
    int before_import = 0;
    for (const tolka::BackupInfo& backup : tolka::list_backups(dir.path()))
        before_import += backup.reason == tolka::BackupReason::BeforeImport ? 1 : 0;
    QCOMPARE(before_import, 2);

    // The database now has the types of the converted file, which the other file's do not match.
    const auto merged = run_cli(dir.path(), {"import-access", legacy_file("scenario-double.mdb")});
    QCOMPARE(merged.status, 2);
    QVERIFY2(merged.err.contains("qui n'existe pas dans cette base."), qPrintable(merged.err));
}

void ImportCliTest::statuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("two files") << QStringList{"import-access", "a.mdb", "b.mdb"} << 1;
    QTest::newRow("unknown option") << QStringList{"import-access", "--remplacer"} << 1;
    QTest::newRow("refused content") << QStringList{"import-access", legacy_file("unknown-type.mdb")} << 2;
    QTest::newRow("not an Access file") << QStringList{"import-access", legacy_file("edge.json")} << 3;
    QTest::newRow("damaged file") << QStringList{"import-access", "DAMAGED"} << 3;
}

void ImportCliTest::statuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QTemporaryDir dir;
    if (args.contains("DAMAGED")) {
        // edge.mdb whose charge table's map of pages is damaged (the library followed it to
        // address 0).
        const QString damaged = dir.filePath("damaged.mdb");
        QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), damaged));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(180279) && file.write("\xff", 1) == 1);
        file.close();
        args.replace(args.indexOf("DAMAGED"), damaged);
    }
    const auto run = run_cli(dir.path(), args);
    QCOMPARE(run.status, status);
    if (args.last().endsWith("damaged.mdb"))
        QVERIFY2(run.err.contains("est endommagé ou incomplet"), qPrintable(run.err));
}

void ImportCliTest::interrupted_conversion_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("renamed"); // the Access file had already taken its new name
    QTest::newRow("new database made") << "schema" << false;
    QTest::newRow("file imported") << "imported" << false;
    QTest::newRow("Access file renamed") << "renamed" << true;
}

// A conversion that ends at one of its steps leaves the folder as it was found, or, once the
// Access file has its new name, a folder that the next start offers to convert again; the next
// import-access ends the conversion either way.
void ImportCliTest::interrupted_conversion()
{
    QFETCH(QString, step);
    QFETCH(bool, renamed);
    QTemporaryDir dir;
    const QString database = dir.filePath("vaviveruv2.mdb");
    QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), database));
    const QByteArray checksum = file_checksum(database);

    qputenv("TOLKA_CONVERSION_STOP", step.toUtf8());
    const auto stopped = run_cli(dir.path(), {"import-access"});
    qunsetenv("TOLKA_CONVERSION_STOP");
    QCOMPARE(stopped.status, 9);
    if (renamed) {
        QVERIFY(!QFile::exists(database));
        QCOMPARE(file_checksum(dir.filePath("vaviveruv2-access.mdb")), checksum);
        const auto info = run_cli(dir.path(), {"info"});
        QVERIFY2(info.err.contains("Le dossier contient " + QDir::toNativeSeparators(dir.filePath("vaviveruv2-access.mdb"))),
                 qPrintable(info.err));
        QVERIFY(info.err.contains("« tolka-cli import-access » l'importe."));
    } else {
        QCOMPARE(file_checksum(database), checksum);
        QVERIFY(!QFile::exists(dir.filePath("vaviveruv2-access.mdb")));
    }

    const auto resumed = run_cli(dir.path(), {"import-access"});
    QCOMPARE(resumed.status, 0);
    QVERIFY(resumed.out_lines().contains("SSI: 8 rows"));
    QCOMPARE(folder_files(dir.path()), (QStringList{"vaviveruv2-access.mdb", "vaviveruv2.mdb"}));
    check_converted(dir.path(), checksum);
}

void ImportCliTest::killed_conversion_data()
{
    QTest::addColumn<int>("after_ms");
    for (const int ms : {10, 25, 40, 55, 120})
        QTest::addRow("%d ms", ms) << ms;
}

// kill -9 at a moment of a conversion: the folder is as it was found, or converted, or holds
// the renamed file alone; the next import-access converts it in every case.
void ImportCliTest::killed_conversion()
{
    QFETCH(int, after_ms);
    QTemporaryDir dir;
    const QString database = dir.filePath("vaviveruv2.mdb");
    QVERIFY(tolka::test::copy_file(legacy_file("scenario-double.mdb"), database));
    const QByteArray checksum = file_checksum(database);
    QProcess p;
    p.start(qEnvironmentVariable("TOLKA_CLI"), {"--dir", dir.path(), "import-access"});
    QVERIFY(p.waitForStarted());
    QTest::qWait(after_ms);
    p.kill();
    p.waitForFinished();

    const QStringList files = folder_files(dir.path());
    const bool found = file_checksum(database) == checksum;
    const bool converted = file_checksum(dir.filePath("vaviveruv2-access.mdb")) == checksum;
    QVERIFY2(found != converted, qPrintable(files.join(", ")));
    if (found)
        QVERIFY2(files == QStringList{"vaviveruv2.mdb"}
                     || files == (QStringList{".vaviveruv2-conversion.mdb", "vaviveruv2.mdb"})
                     || files.contains(".vaviveruv2-conversion.mdb-journal"),
                 qPrintable(files.join(", ")));
    const auto resumed = run_cli(dir.path(), {"import-access"});
    if (!found && QFile::exists(database) && run_cli(dir.path(), {"info"}).status == 0)
        QCOMPARE(resumed.status, 2); // the conversion had ended: nothing left to convert
    else
        QCOMPARE(resumed.status, 0);
    QCOMPARE(file_checksum(dir.filePath("vaviveruv2-access.mdb")), checksum);
    const auto info = run_cli(dir.path(), {"info"});
    QCOMPARE(info.status, 0);
    QVERIFY(!info.out.contains("annee: 0"));
}

// What an older version left when its conversion was interrupted: the renamed file beside an
// empty database. Start-up says so; import-access without FICHIER imports it.
void ImportCliTest::earlier_conversion_offered_again()
{
    QTemporaryDir dir;
    QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), dir.filePath("vaviveruv2-access.mdb")));
    const QByteArray checksum = file_checksum(dir.filePath("vaviveruv2-access.mdb"));
    QFile empty(dir.filePath("vaviveruv2.mdb"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    const auto info = run_cli(dir.path(), {"info"});
    QVERIFY(info.err.contains("Configuration non réalisée"));
    QVERIFY2(info.err.contains("une conversion a peut-être été interrompue. « tolka-cli import-access » l'importe."),
             qPrintable(info.err));

    const auto imported = run_cli(dir.path(), {"import-access"});
    QCOMPARE(imported.status, 0);
    QVERIFY(imported.out_lines().contains("750000001 2003"));
    check_converted(dir.path(), checksum);
    // Configured now: nothing is offered any more.
    QVERIFY(!run_cli(dir.path(), {"info"}).err.contains("Le dossier contient"));
    QCOMPARE(run_cli(dir.path(), {"import-access"}).status, 2);
}

// Another program holding the database's write lock: the conversion waits for nothing, says so
// and leaves the folder as it was found.
void ImportCliTest::conversion_waits_for_the_lock()
{
#if defined(Q_OS_WIN)
    QSKIP("the lock is taken here through POSIX locks");
#else
    QTemporaryDir dir;
    const QString database = dir.filePath("vaviveruv2.mdb");
    QVERIFY(tolka::test::copy_file(legacy_file("edge.mdb"), database));
    const QByteArray checksum = file_checksum(database);
    const int fd = ::open(QFile::encodeName(database).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0x40000000; // SQLite's pending byte, where a writer's lock starts
    lock.l_len = 1;
    QCOMPARE(::fcntl(fd, F_SETLK, &lock), 0);

    const auto refused = run_cli(dir.path(), {"import-access"});
    ::close(fd);
    QCOMPARE(refused.status, 3);
    QCOMPARE(refused.err.trimmed(), QString("La base de données est utilisée par un autre programme ; réessayez."));
    QCOMPARE(folder_files(dir.path()), QStringList{"vaviveruv2.mdb"});
    QCOMPARE(file_checksum(database), checksum);
    QCOMPARE(run_cli(dir.path(), {"import-access"}).status, 0);
#endif
}

QTEST_GUILESS_MAIN(ImportCliTest)
#include "tst_import_cli.moc"
