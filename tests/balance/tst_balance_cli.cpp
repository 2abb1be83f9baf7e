// tolka-cli balance: the example balance's first import, and every refusal leaving the
// database as it was.

#include "support/cli_runner.h"
#include "support/files.h"

#include <QTemporaryDir>
#include <QTest>

using tolka::test::CliRun;
using tolka::test::run_cli;

namespace {

// The result is empty when the file is not found, which the caller has to check.
QString example(const char* name)
{
    return QFINDTESTDATA(QStringLiteral("../docs/exemple-balance/") + QLatin1String(name));
}

// The map of the example's functional units onto the default breakdown of a new database.
const QList<QStringList>& example_map()
{
    // UF 2701 is left out on purpose: the import test tries to map it and expects a refusal.
    static const QList<QStringList> map = {{"1101", "1"}, {"1102", "1"},  {"1201", "2"},  {"1401", "4"},  {"3101", "8"},
                                           {"4101", "9"}, {"4201", "10"}, {"5101", "13"}, {"5201", "14"}, {"6301", "17"}};
    return map;
}

// The whole file as bytes, so that a comparison catches any write, even one that leaves the stored
// values equal.
QByteArray database(const QString& dir)
{
    return tolka::test::read_all(dir + QStringLiteral("/vaviveruv2.mdb"));
}

// Gives the folder a configured establishment and year, which the balance commands in these tests
// start from. A failed check here returns from this helper only; the calling test carries on.
void configure(const QString& dir)
{
    const CliRun run = run_cli(dir, {"config", "750000001", "2024", "CH Essai"});
    QCOMPARE(run.status, 0);
}

} // namespace

class TestBalanceCli : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A failure in initTestCase makes Qt Test skip the other test functions, so a missing program
    // is reported once.
    void initTestCase() { QVERIFY2(QFile::exists(qEnvironmentVariable("TOLKA_CLI")), "TOLKA_CLI not set"); }
    void first_import_of_the_example();
    void refusals_leave_the_database_as_it_was_data();
    void refusals_leave_the_database_as_it_was();
    void rules_and_map_commands();
};

// One database goes through the whole sequence: a dry run with nothing mapped, the mapping, dry
// runs of both files, the import, then a second import. Each step relies on what the one before
// left, so their order matters.
void TestBalanceCli::first_import_of_the_example()
{
    QTemporaryDir dir;
    configure(dir.path());
    const QString csv = example("balance-2024.csv");
    const QString xlsx = example("balance-2024.xlsx");
    QVERIFY(!csv.isEmpty() && !xlsx.isEmpty());

    // Nothing mapped yet: the UFs are listed with their totals, the totals add up, and the
    // dry run writes nothing.
    const QByteArray before = database(dir.path());
    CliRun run = run_cli(dir.path(), {"balance", "import", csv, "--dry-run"});
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.contains("UF non affectée : 1101 : 3668"));
    // The three parts must add up to the file's total: 0.00 - 1750000.00 + 3100082.92 =
    // 1350082.92.
    QVERIFY(run.out_lines().last().startsWith("Total du fichier : 1350082.92 = importé : 0.00 + hors retraitement : "
                                              "-1750000.00 + non affecté : 3100082.92"));
    QVERIFY(run.err.contains("des UF ou des comptes ne sont pas affectés"));
    QCOMPARE(database(dir.path()), before);

    for (const QStringList& m : example_map())
        QCOMPARE(run_cli(dir.path(), {"balance", "uf", m[0], m[1]}).status, 0);
    run = run_cli(dir.path(), {"balance", "uf", "2701", "7"});
    QCOMPARE(run.status, 2);
    QVERIFY(run.err.contains("se saisissent en SI 6"));
    // The count equals the map's size, so the refused UF 2701 was not stored.
    QCOMPARE(run_cli(dir.path(), {"balance", "uf"}).out_lines().size(), example_map().size());

    // The workbook and the CSV file say the same; a dry run changes no byte.
    const QByteArray mapped = database(dir.path());
    // Both dry runs come before the real import, so they start from the same database and their
    // outputs can be compared whole.
    const CliRun from_csv = run_cli(dir.path(), {"balance", "import", csv, "--dry-run"});
    const CliRun from_xlsx = run_cli(dir.path(), {"balance", "import", xlsx, "--dry-run"});
    QCOMPARE(from_csv.status, 0);
    QCOMPARE(from_xlsx.status, 0);
    QCOMPARE(from_xlsx.out, from_csv.out);
    QCOMPARE(database(dir.path()), mapped);
    QVERIFY(from_csv.out.contains("\n1;Médecine;persmed_b;0;292931.84\n"));
    QVERIFY(from_csv.out.contains("\n;Données complémentaires;compte603;0;-1234.56\n"));
    QVERIFY(from_csv.out_lines().last().endsWith("non affecté : 0.00"));

    // The workbook is imported here and the CSV file afterwards. The second import finding nothing
    // to change shows that both formats store the same amounts.
    run = run_cli(dir.path(), {"balance", "import", xlsx});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, from_csv.out);
    QVERIFY(run.err.contains("Balance importée : 9 sous-sections modifiées."));
    // The field named as the charges window shows it, quoted: its caption ends with a full stop.
    QVERIFY2(run.err.contains("Sous-section 2 (Chirurgie) : « Crédits Exception. » a un solde débiteur de 50.00, "
                              "enregistré en négatif."),
             qPrintable(run.err));

    // Again: nothing changes.
    run = run_cli(dir.path(), {"balance", "import", csv});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out_lines().size(), 1);
    QVERIFY(run.err.contains("aucune sous-section n'a changé"));
}

// Each row gives a file, a command, its exit status and a text expected in the error output. The
// statuses used are 1 for wrong usage, 2 for refused content or arguments, and 3 for a file that
// can't be read.
void TestBalanceCli::refusals_leave_the_database_as_it_was_data()
{
    QTest::addColumn<QByteArray>("file"); // written as balance.csv; empty: no file
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QStringList import = {"balance", "import", "balance.csv"};
    QTest::newRow("amount not a number") << QByteArray("compte;uf;montant\n602;1101;1\n602;1101;un\n") << import << 2
                                         << "ligne 3 : le montant « un » n'est pas un nombre";
    QTest::newRow("missing column") << QByteArray("compte;montant\n602;1\n") << import << 2
                                    << "ligne 1 : colonne manquante : UF";
    QTest::newRow("empty file") << QByteArray("") << import << 2 << "le fichier est vide";
    // The size is given because the bytes include NULs, at which a plain C string would end. The
    // literal is split after \x7f because the E that follows would otherwise be read as another
    // hexadecimal digit.
    QTest::newRow("neither") << QByteArray("\x7f"
                                           "ELF\0\0",
                                           6)
                             << import << 2 << "ni un fichier CSV ni un classeur .xlsx";
    // Starts with the signature of a zip archive, which an .xlsx file is, but nothing readable
    // follows. It is therefore refused as a damaged workbook and not as an unknown kind of file.
    QTest::newRow("damaged workbook") << QByteArray("PK\x03\x04rest") << import << 2 << "illisible ou endommagé";
    QTest::newRow("UF not mapped") << QByteArray("compte;uf;montant\n602;1101;1\n") << import << 2
                                   << "des UF ou des comptes ne sont pas affectés";
    // The one row that succeeds: with --partial, a dry run accepts the unmapped UF that the row
    // above is refused for. It belongs here because the folder must still be unchanged.
    QTest::newRow("not mapped, dry run with --partial")
        << QByteArray("compte;uf;montant\n602;1101;1\n")
        << QStringList{"balance", "import", "balance.csv", "--dry-run", "--partial"} << 0 << "";
    QTest::newRow("no such file") << QByteArray() << QStringList{"balance", "import", "absent.csv"} << 3
                                  << "ne peut pas être lu";
    // The first rule is valid and the second is not. The file is refused as a whole, so the valid
    // rule must not be stored either.
    QTest::newRow("rules with an unknown target")
        << QByteArray("6;groupe3;x\n7;recettes;y\n") << QStringList{"balance", "rules", "--import", "balance.csv"} << 2
        << "Règles refusées : ligne 2 : la cible « recettes » est inconnue.";
    QTest::newRow("unmapping a UF not mapped")
        << QByteArray() << QStringList{"balance", "uf", "99", "--remove"} << 2 << "L'UF 99 n'est pas affectée.";
    QTest::newRow("sub-section of no year")
        << QByteArray() << QStringList{"balance", "uf", "99", "9999"} << 2 << "La sous-section 9999 n'existe pas";
    QTest::newRow("wrong usage") << QByteArray() << QStringList{"balance", "import"} << 1 << "Usage";
    QTest::newRow("a UF alone") << QByteArray() << QStringList{"balance", "uf", "1101"} << 1
                                << "Usage : tolka-cli balance uf | balance uf UF NUMSSI | balance uf UF --remove";
}

void TestBalanceCli::refusals_leave_the_database_as_it_was()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir dir;
    configure(dir.path());
    // Tests for null, not for empty: the "empty file" row needs a file of zero length on disk,
    // while the rows with a default QByteArray need none.
    if (!file.isNull())
        tolka::test::write_raw(dir.filePath("balance.csv"), file);
    // Arguments ending in .csv become full paths in the temporary folder. This covers absent.csv
    // too, which no row creates.
    for (QString& a : args)
        if (a.endsWith(".csv"))
            a = dir.filePath(a);
    // Taken after the input file is written, so that file is part of the comparison. Comparing the
    // whole folder also catches stray files a refused command might leave, which a look at the
    // database alone would miss.
    const QMap<QString, QByteArray> before = tolka::test::folder_contents(dir.path());
    const CliRun run = run_cli(dir.path(), args);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(tolka::test::folder_contents(dir.path()), before);
}

// Follows the rules through listing, export and import, then a UF through mapping, remapping and
// removal.
void TestBalanceCli::rules_and_map_commands()
{
    QTemporaryDir dir;
    configure(dir.path());
    const CliRun listed = run_cli(dir.path(), {"balance", "rules"});
    QCOMPARE(listed.status, 0);
    QVERIFY(listed.out.contains("\n642;persmed_b;"));

    const QString exported = dir.filePath("regles.csv");
    QCOMPARE(run_cli(dir.path(), {"balance", "rules", "--export", exported}).status, 0);
    // The export must equal the listing exactly, so either one can serve as the text of an import.
    QCOMPARE(QString::fromUtf8(tolka::test::read_all(exported)), listed.out);

    tolka::test::write_raw(exported, "6;groupe3;tout le reste\n64;persnonmed_b;\n642;persmed_b;PM\n");
    QCOMPARE(run_cli(dir.path(), {"balance", "rules", "--import", exported}).status, 0);
    // Exactly the three imported lines are listed: an import replaces the whole set of rules and
    // does not add to it.
    QCOMPARE(run_cli(dir.path(), {"balance", "rules"}).out_lines(),
             QStringList({"6;groupe3;tout le reste", "64;persnonmed_b;", "642;persmed_b;PM"}));

    // The UF code is trimmed and put in capitals, so " u7 " and "U7" are the same key. The second
    // command moves U7 from sub-section 2 to 4, which is why one line is listed, not two. The
    // removal finds it from "u7" as well.
    QCOMPARE(run_cli(dir.path(), {"balance", "uf", " u7 ", "2"}).status, 0);
    QCOMPARE(run_cli(dir.path(), {"balance", "uf", "U7", "4"}).status, 0);
    QCOMPARE(run_cli(dir.path(), {"balance", "uf"}).out_lines(), QStringList{"U7;4;Urgences"});
    QCOMPARE(run_cli(dir.path(), {"balance", "uf", "u7", "--remove"}).status, 0);
    QVERIFY(run_cli(dir.path(), {"balance", "uf"}).out.isEmpty());
}

// Runs with a core application only, so the test needs no display.
QTEST_GUILESS_MAIN(TestBalanceCli)
#include "tst_balance_cli.moc"
