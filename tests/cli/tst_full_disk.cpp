// Every command that writes generated files, on a medium that fills up: the files of the
// last run are kept as they were, nothing else is left, and the failure exits 3.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/small_filesystem.h"
#include "support/workspace.h"
#include "tables/table_fixture.h"

#include <QTest>

using namespace tolka;

class TstFullDisk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generated_files_kept_data();
    void generated_files_kept();
};

void TstFullDisk::generated_files_kept_data()
{
    // Each row gives a command and the number of lines it prints on success, which is checked
    // before the disk is filled.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("files");
    QTest::newRow("render all") << QStringList{QStringLiteral("render"), QStringLiteral("all")} << 12;
    QTest::newRow("staff med") << QStringList{QStringLiteral("staff"), QStringLiteral("med")} << 2;
    QTest::newRow("staff nonmed") << QStringList{QStringLiteral("staff"), QStringLiteral("nonmed")} << 2;
    QTest::newRow("breakdown") << QStringList{QStringLiteral("breakdown")} << 1;
}

void TstFullDisk::generated_files_kept()
{
    QFETCH(QStringList, args);
    QFETCH(int, files);
    test::SmallFilesystem fs(4096);
    TOLKA_REQUIRE_MOUNTED(fs);
    test::Workspace ws(fs.path());
    ws.configure();
    test::enter_some_accounts(ws);
    const test::CliRun generated = test::run_cli(fs.path(), {QStringLiteral("generate")});
    QVERIFY2(generated.status == 0, qPrintable(generated.err));
    // This run has enough room. It confirms the expected output and leaves the files that the
    // failing run must preserve.
    const test::CliRun first = test::run_cli(fs.path(), args);
    QCOMPARE(first.status, 0);
    QCOMPARE(first.out_lines().size(), files);
    // The snapshot maps names to contents and is taken before the filler file is written, so it
    // holds just the state to be kept.
    const QMap<QString, QByteArray> before = test::folder_contents(fs.path());

    QVERIFY(fs.fill());
    const test::CliRun full = test::run_cli(fs.path(), args);
    QCOMPARE(full.status, 3);
    QVERIFY2(full.err.startsWith(QStringLiteral("Erreur n° 28 : Plus de place sur le support.")), qPrintable(full.err));
    // Nothing is printed on standard output, so a script reading it does not take an old file for
    // a new result.
    QCOMPARE(full.out, QString());
    QMap<QString, QByteArray> after = test::folder_contents(fs.path());
    // The filler was added after the snapshot and would show up as a difference.
    after.remove(QStringLiteral("filler.bin"));
    // Names are compared first, so a leftover or missing file is listed by name. The contents are
    // then compared byte for byte.
    QCOMPARE(after.keys(), before.keys());
    QVERIFY(after == before);
}

QTEST_GUILESS_MAIN(TstFullDisk)
#include "tst_full_disk.moc"
