// tolka-cli run as a real program: start-up, configuration, exit statuses.

#include "data/database.h"
#include "support/cli_runner.h"
#include "support/other_program.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = tolka::test::CliRun;

Run cli(const QString& dir, const QStringList& args)
{
    return tolka::test::run_cli(dir, args);
}

int count(const QString& dir, const QString& sql)
{
    tolka::Database db;
    if (db.open(dir + "/vaviveruv2.mdb"))
        return -1;
    return db.scalar(sql).toInt();
}

} // namespace

class CliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("TOLKA_CLI")), "TOLKA_CLI not set"); }
    void usage_and_help();
    void commands_need_a_configuration();
    void config_then_info();
    void config_second_question();
    void config_without_name_keeps_the_stored_name();
    void refusals_exit_2();
    void unusable_database_exits_3();
    void locked_database_reported_as_in_use_data();
    void locked_database_reported_as_in_use();
};

void CliTest::usage_and_help()
{
    QTemporaryDir dir;
    const Run help = cli(dir.path(), {"--help"});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains("config FINESS ANNEE"));
    QVERIFY(help.out.contains("info"));
    QCOMPARE(cli(dir.path(), {"nosuchcommand"}).status, 1);
    QCOMPARE(cli(dir.path(), {"config", "750000001"}).status, 1);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "deux-mille"}).status, 1);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "--breakdown", "maybe"}).status, 1);
}

void CliTest::commands_need_a_configuration()
{
    QTemporaryDir dir;
    const Run r = cli(dir.path(), {"info"});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err.trimmed(), QString("Configuration non réalisée"));
    QVERIFY(r.out.isEmpty());
    QVERIFY(QFile::exists(dir.filePath("vaviveruv2.mdb")));
}

void CliTest::config_then_info()
{
    QTemporaryDir dir;
    const Run config = cli(dir.path(), {"config", "750000001", "2024", "Centre hospitalier d'Aix"});
    QCOMPARE(config.status, 0);
    QVERIFY(config.err.contains("Configuration réalisée."));
    const Run info = cli(dir.path(), {"info"});
    QCOMPARE(info.status, 0);
    QVERIFY(info.err.isEmpty());
    const QStringList lines = info.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.contains("finess: 750000001"));
    QVERIFY(lines.contains("annee: 2024"));
    QVERIFY(lines.contains("libelle: Centre hospitalier d'Aix"));
    QVERIFY(lines.contains("base: " + dir.filePath("vaviveruv2.mdb")));
    QVERIFY(info.out.contains("separateur_decimal: "));
    QVERIFY(info.out.contains("version: Version "));
}

void CliTest::config_second_question()
{
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024"}).status, 0);
    const int before = count(dir.path(), "SELECT count(*) FROM SSI");
    const Run asked = cli(dir.path(), {"config", "750000001", "2025"});
    QCOMPARE(asked.status, 2);
    QVERIFY(asked.err.contains("Voulez-vous conserver le même découpage"));
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI"), before);
    QCOMPARE(count(dir.path(), "SELECT annee FROM config"), 2024);

    // Both questions are message boxes of the window: answered, they are still printed.
    const Run copied = cli(dir.path(), {"config", "750000001", "2025", "--breakdown", "copy"});
    QCOMPARE(copied.status, 0);
    QCOMPARE(copied.err.split('\n', Qt::SkipEmptyParts),
             QStringList({"Vous allez initialiser une nouvelle session pour l'établissement : 750000001 année : 2025",
                          "Des données ont déjà été saisies pour cet établissement. Voulez-vous conserver le même "
                          "découpage que pour l'année précédente",
                          "Configuration réalisée."}));
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI WHERE annee = 2025"), before);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2026", "--breakdown", "default"}).status, 0);
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI WHERE annee = 2026"), before);
}

void CliTest::config_without_name_keeps_the_stored_name()
{
    // The window opens showing the stored name: "Ok" without touching it keeps that name.
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "Centre hospitalier d'Aix"}).status, 0);
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2025", "--breakdown", "default"}).status, 0);
    QVERIFY(cli(dir.path(), {"info"}).out.split('\n').contains("libelle: Centre hospitalier d'Aix"));
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2025", ""}).status, 0);
    QVERIFY(cli(dir.path(), {"info"}).out.split('\n').contains("libelle: "));
}

void CliTest::refusals_exit_2()
{
    QTemporaryDir dir;
    const Run shortFiness = cli(dir.path(), {"config", "75000001", "2024"});
    QCOMPARE(shortFiness.status, 2);
    QVERIFY(shortFiness.err.contains("Le numéro Finess doit comporter 9 caractères"));
    QCOMPARE(cli(dir.path(), {"config", "750000001", "1990"}).status, 2);
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM config"), 0);
}

void CliTest::unusable_database_exits_3()
{
    QTemporaryDir dir;
    QFile f(dir.filePath("vaviveruv2.mdb"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'J'));
    f.close();
    const Run r = cli(dir.path(), {"info"});
    QCOMPARE(r.status, 3);
    QVERIFY(r.err.contains("n'est pas une base de données SQLite"));
    QCOMPARE(QFileInfo(f.fileName()).size(), 2048);
}

// Another program holds a lock on the database longer than the tool waits (this test, through
// a connection of its own): reported as in use, exit 3, and the database is left as it was.
void CliTest::locked_database_reported_as_in_use_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no reading, at start-up") << "BEGIN EXCLUSIVE" << QStringList{"info"};
    QTest::newRow("no writing, adding a sub-section") << "BEGIN IMMEDIATE" << QStringList{"ssi", "add", "4", "3", "Bloc"};
}

void CliTest::locked_database_reported_as_in_use()
{
    QFETCH(QString, begin);
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QCOMPARE(cli(dir.path(), {"config", "750000001", "2024", "CH"}).status, 0);
    const int before = count(dir.path(), "SELECT count(*) FROM SSI");
    {
        const tolka::test::LockHolder other(dir.filePath("vaviveruv2.mdb"), begin);
        QVERIFY(other.holding());
        const Run r = cli(dir.path(), args);
        QCOMPARE(r.status, 3);
        QVERIFY2(r.err.contains("La base de données est utilisée par un autre programme ; réessayez."), qPrintable(r.err));
        QVERIFY2(!r.err.contains("endommagée") && !r.err.contains("illisible"), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
    QCOMPARE(count(dir.path(), "SELECT count(*) FROM SSI"), before);
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
