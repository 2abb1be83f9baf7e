#include "support/cli_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// tolka-cli staff, run as the real program on a fresh working folder.
class TestStaffCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void staff_data();
    void staff();

private:
    struct Result {
        int status;
        QStringList out;
    };
    Result run(const QStringList& args);

    QString m_cli;
    QTemporaryDir m_dir;
};

TestStaffCli::Result TestStaffCli::run(const QStringList& args)
{
    const tolka::test::CliRun r = tolka::test::run_cli(m_dir.path(), args);
    return { r.status, r.out_lines() };
}

void TestStaffCli::initTestCase()
{
    m_cli = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TOLKA_CLI"));
    QVERIFY2(!m_cli.isEmpty(), "TOLKA_CLI is not set");
    QVERIFY(m_dir.isValid());
    // Before any configuration the command refuses.
    QCOMPARE(run({ QStringLiteral("staff"), QStringLiteral("med") }).status, 2);
    QCOMPARE(run({ QStringLiteral("config"), QStringLiteral("750000001"), QStringLiteral("2003"),
                     QStringLiteral("CH Test"), QStringLiteral("--breakdown"), QStringLiteral("default") })
                 .status,
        0);
}

void TestStaffCli::staff_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("med") << QStringList { QStringLiteral("staff"), QStringLiteral("med") } << 0
                         << QStringList { QStringLiteral("750000001.2003.tabeffmed.csv"),
                                QStringLiteral("750000001.2003.tableffmed.htm") };
    QTest::newRow("nonmed") << QStringList { QStringLiteral("staff"), QStringLiteral("nonmed") } << 0
                            << QStringList { QStringLiteral("750000001.2003.tabeffnmed.csv"),
                                   QStringLiteral("750000001.2003.tabeffnmed.htm") };
    QTest::newRow("no table") << QStringList { QStringLiteral("staff") } << 1 << QStringList();
    QTest::newRow("unknown table") << QStringList { QStringLiteral("staff"), QStringLiteral("autre") } << 1
                                   << QStringList();
    QTest::newRow("two tables") << QStringList { QStringLiteral("staff"), QStringLiteral("med"),
        QStringLiteral("nonmed") }
                                << 1 << QStringList();
}

void TestStaffCli::staff()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, files);
    const Result result = run(args);
    QCOMPARE(result.status, status);
    QStringList expected;
    for (const QString& name : files)
        expected << QDir::toNativeSeparators(QDir(m_dir.path()).filePath(name));
    QCOMPARE(result.out, expected);
    for (const QString& path : expected)
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
}

QTEST_GUILESS_MAIN(TestStaffCli)
#include "tst_staff_cli.moc"
