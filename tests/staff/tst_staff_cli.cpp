/*
 * Runs the command-line program as a separate process and checks its exit status, its printed
 * lines and the files it writes. The slots share one temporary folder, so their order matters:
 * initTestCase() stores the configuration on which the others depend. For the locale test the rows
 * are written straight into the database, the program is run under a changed LC_ALL, and the
 * resulting CSV files are decoded and compared.
 */
#include "core/generated_files.h"
#include "data/database.h"
#include "support/cli_runner.h"
#include "support/workspace.h"

#include <QDir>
#include <QFile>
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
    void numbers_in_the_users_locale_data();
    void numbers_in_the_users_locale();

private:
    // What the tests look at from a run: the exit status and the lines of standard output.
    struct Result {
        int status;
        QStringList out;
    };
    Result run(const QStringList& args);

    QString m_cli;
    // Lives as long as the test object, so the configuration and files of one slot are still there
    // in the next.
    QTemporaryDir m_dir;
};

TestStaffCli::Result TestStaffCli::run(const QStringList& args)
{
    const tolka::test::CliRun r = tolka::test::run_cli(m_dir.path(), args);
    return {r.status, r.out_lines()};
}

void TestStaffCli::initTestCase()
{
    m_cli = QProcessEnvironment::systemEnvironment().value(QStringLiteral("TOLKA_CLI"));
    // When initTestCase() fails, Qt Test skips the remaining slots, so a missing variable gives
    // one clear message.
    QVERIFY2(!m_cli.isEmpty(), "TOLKA_CLI is not set");
    QVERIFY(m_dir.isValid());
    // Before any configuration the command refuses.
    QCOMPARE(run({QStringLiteral("staff"), QStringLiteral("med")}).status, 2);
    // The breakdown is named on the command line, so nobody has to answer a question. It also
    // creates the sub-sections that the staff rows refer to by number.
    QCOMPARE(run({QStringLiteral("config"), QStringLiteral("750000001"), QStringLiteral("2003"), QStringLiteral("CH Test"),
                  QStringLiteral("--breakdown"), QStringLiteral("default")})
                 .status,
             0);
}

void TestStaffCli::staff_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("files");
    // File names begin with the configured Finess and year. The CSV and the HTML names differ in
    // spelling here, so neither can be derived from the other.
    QTest::newRow("med") << QStringList{QStringLiteral("staff"), QStringLiteral("med")} << 0
                         << QStringList{QStringLiteral("750000001.2003.tabeffmed.csv"),
                                        QStringLiteral("750000001.2003.tableffmed.htm")};
    QTest::newRow("nonmed") << QStringList{QStringLiteral("staff"), QStringLiteral("nonmed")} << 0
                            << QStringList{QStringLiteral("750000001.2003.tabeffnmed.csv"),
                                           QStringLiteral("750000001.2003.tabeffnmed.htm")};
    // Wrong arguments give status 1 and no output, unlike the missing configuration, which gives
    // 2. Exactly one table must be named.
    QTest::newRow("no table") << QStringList{QStringLiteral("staff")} << 1 << QStringList();
    QTest::newRow("unknown table") << QStringList{QStringLiteral("staff"), QStringLiteral("autre")} << 1 << QStringList();
    QTest::newRow("two tables") << QStringList{QStringLiteral("staff"), QStringLiteral("med"), QStringLiteral("nonmed")} << 1
                                << QStringList();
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
    // The program prints the full paths of its files, CSV first, with the platform's separators.
    // Lines in another order would fail.
    QCOMPARE(result.out, expected);
    // QFileInfo reports size 0 for a missing file too, so this covers existence as well as
    // content.
    for (const QString& path : expected)
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
}

void TestStaffCli::numbers_in_the_users_locale_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("point");
    QTest::newRow("french") << QByteArray("fr_FR.UTF-8") << QStringLiteral(",");
    QTest::newRow("english") << QByteArray("en_US.UTF-8") << QStringLiteral(".");
}

// The program writes the numbers of both tables with the decimal separator of the user's
// locale, as the application does.
void TestStaffCli::numbers_in_the_users_locale()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows takes the user's locale from the regional settings, not from LC_ALL");
#endif
    QFETCH(QByteArray, locale);
    QFETCH(QString, point);
    {
        // The block closes this Workspace before the program opens the same folder.
        tolka::test::Workspace w(m_dir.path());
        // The slot runs once per locale on the same database; without the deletes the second run
        // would add its rows to those of the first.
        w.db().exec(QStringLiteral("DELETE FROM effmed"));
        w.db().exec(QStringLiteral("DELETE FROM effnonmed"));
        w.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, "
                                   "HospitaloU) VALUES ('750000001', 2003, 1, 2.5, 0, 0, 0, 0), "
                                   "('750000001', 2003, 2, 0.25, 0, 0, 0, 0)"));
        w.db().exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, "
                                   "ouvr, ces) VALUES ('750000001', 2003, 1, 2, 1234, 0.5, 0, 0, 0, 9)"));
    }
    // A null result means that the variable was not set, which differs from set but empty and
    // decides how it is put back.
    const QByteArray previous = qgetenv("LC_ALL");
    // The child process inherits this environment; the test's own locale is not what is being
    // checked.
    qputenv("LC_ALL", locale);
    const Result med = run({QStringLiteral("staff"), QStringLiteral("med")});
    const Result nonmed = run({QStringLiteral("staff"), QStringLiteral("nonmed")});
    // Restored before the comparisons, because a failing QCOMPARE leaves the function at once and
    // would keep the changed locale for later runs.
    if (previous.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", previous);
    QCOMPARE(med.status, 0);
    QCOMPARE(nonmed.status, 0);

    // A file that cannot be opened gives an empty list, and value() then returns an empty string,
    // so the comparison fails instead of reading out of range.
    const auto lines = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? tolka::decode_windows1252(file.readAll()).split(QStringLiteral("\r\n"))
                                              : QStringList();
    };
    // Category A: its title line is the fifth line. Numbers below are written with "," and read in the locale's form.
    const auto n = [&](QString text) { return text.replace(QLatin1Char(','), point); };
    const QStringList medical = lines(QDir(m_dir.path()).filePath(QStringLiteral("750000001.2003.tabeffmed.csv")));
    // Two sub-sections and their sum: 2.5 + 0.25 = 2.75. Under the English locale the same line
    // reads 2.5;0.25;2.75.
    QCOMPARE(medical.value(2), n(QStringLiteral("Praticiens Hospitaliers;2,5;0,25;2,75;")));
    const QStringList others = lines(QDir(m_dir.path()).filePath(QStringLiteral("750000001.2003.tabeffnmed.csv")));
    QCOMPARE(others.value(4 + 1 + 3), n(QStringLiteral("Personnels soignants;0,5;;")));
    // 1234 + 0.5 = 1234.5, written with two decimals; the 9 in ces stays out of this total. n()
    // changes only the comma, so the gap between the thousands is the same in both locales.
    QCOMPARE(others.value(4 + 1 + 8), n(QStringLiteral("Total ETP (hors emploi aidés);1 234,50;;")));
}

QTEST_GUILESS_MAIN(TestStaffCli)
#include "tst_staff_cli.moc"
