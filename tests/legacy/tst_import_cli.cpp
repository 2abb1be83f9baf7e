// tolka-cli import-access run as a real program: the conversion of the working folder's Access
// database before start-up, the merge of another file, and its exit statuses.

#include "core/backups.h"
#include "data/database.h"
#include "legacy_fixture.h"
#include "support/cli_runner.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using tolka::test::legacy_file;
using tolka::test::run_cli;

class ImportCliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conversion_then_merge();
    void statuses_data();
    void statuses();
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
}

void ImportCliTest::statuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QTemporaryDir dir;
    QCOMPARE(run_cli(dir.path(), args).status, status);
}

QTEST_GUILESS_MAIN(ImportCliTest)
#include "tst_import_cli.moc"
