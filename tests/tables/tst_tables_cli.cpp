// tolka-cli generate and render: what they print and their exit statuses.
#include "support/cli_runner.h"
#include "support/other_program.h"
#include "support/workspace.h"
#include "table_fixture.h"
#include "tables/cell_store.h"

#include <QDir>
#include <QTest>

using namespace tolka;

namespace {

using test::CliRun;
using test::run_cli;

// Counted in the error output to tell a table with missing or unreadable cells from one that was
// never built, which has the message below.
const QString k_shortage = QStringLiteral("Pb lors de la réalisation du tableau");
const QString k_not_built = QStringLiteral(
    "Le tableau n'a pas encore été élaboré pour cet exercice : lancez « Elaboration des tableaux ».");

} // namespace

// Runs the command-line program in the folder of a workspace and checks its status, its output and
// what it left on disk. The expected statuses are 0 for success, 1 for wrong arguments, 2 when a
// message was given, and 3 when a file or the database failed. Data is prepared through the
// workspace's own connection, or through a separate SQLite program where the test needs values
// stored by another tool.
class TablesCliTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void render_data();
    void render();
    void render_file_failure();
    void generate_without_message();
    void generate_with_a_message();
    void generate_database_failure();
    void generate_with_an_invalid_amount();
    void render_unreadable_coordinates_data();
    void render_unreadable_coordinates();
};

void TablesCliTest::render_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("endings");
    QTest::addColumn<int>("not_built"); // tables never built for the year
    QTest::newRow("stored table") << QStringList{"render", "1"} << 0 << QStringList{".tableau1.csv", ".tableau1.htm"} << 0;
    QTest::newRow("table without cells") << QStringList{"render", "1c"} << 2 << QStringList{} << 1;
    // Table 1 is the only one with a cell: its two files are written, and each of the five others
    // reports that it was not built, which makes the status 2.
    QTest::newRow("all") << QStringList{"render", "all"} << 2 << QStringList{".tableau1.csv", ".tableau1.htm"} << 5;
    // This row and the next two are wrong arguments: status 1, with no file listed and no message
    // about a table.
    QTest::newRow("no table named") << QStringList{"render"} << 1 << QStringList{} << 0;
    QTest::newRow("unknown table") << QStringList{"render", "10"} << 1 << QStringList{} << 0;
    QTest::newRow("two tables") << QStringList{"render", "1", "2"} << 1 << QStringList{} << 0;
}

void TablesCliTest::render()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, endings);
    QFETCH(int, not_built);
    test::Workspace ws;
    ws.configure();
    // One cell at (0,0) is a complete table of one row and one column, enough for table 1 to be
    // written without a shortage.
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1, 0, 0, QStringLiteral("Tableau"));
    const CliRun r = run_cli(ws.dir(), args);
    QCOMPARE(r.status, status);
    QStringList expected;
    // The program prints one path per written file, CSV first, with the separators of the
    // platform.
    for (const QString& ending : endings)
        expected << QDir::toNativeSeparators(ws.state.output_path(ending));
    QCOMPARE(r.out_lines(), expected);
    // Counted rather than searched for, so that a message given twice for the same table is
    // noticed.
    QCOMPARE(r.err.count(k_not_built), not_built);
    QCOMPARE(r.err.count(k_shortage), 0);
    for (const QString& path : expected)
        QVERIFY(QFile::exists(path));
}

// A file that cannot be written gives 3; the page is still written, and "all" goes no further.
void TablesCliTest::render_file_failure()
{
    test::Workspace ws;
    ws.configure();
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1, 0, 0, QStringLiteral("Tableau"));
    const QString csv = ws.state.output_path(QStringLiteral(".tableau1.csv"));
    // A folder under the CSV file's name makes that file impossible to open for writing, whatever
    // the account's rights.
    QVERIFY(QDir().mkdir(csv));
    const CliRun r = run_cli(ws.dir(), {QStringLiteral("render"), QStringLiteral("all")});
    QCOMPARE(r.status, 3);
    // Only the page of table 1 is listed; the CSV file that failed must not be.
    QCOMPARE(r.out_lines(), QStringList{QDir::toNativeSeparators(ws.state.output_path(QStringLiteral(".tableau1.htm")))});
    QVERIFY2(r.err.contains(QDir::toNativeSeparators(csv)), qPrintable(r.err));
    QCOMPARE(r.err.count(k_shortage), 0);
}

void TablesCliTest::generate_without_message()
{
    test::Workspace ws;
    ws.configure();
    // Without these accounts the run gives a message and ends with 2, as the next test shows.
    test::enter_some_accounts(ws);
    const CliRun r = run_cli(ws.dir(), {QStringLiteral("generate")});
    // Checked before the status, so that an unexpected message is shown when the test fails.
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // generate takes no argument; an extra one is refused with status 1.
    QCOMPARE(run_cli(ws.dir(), {QStringLiteral("generate"), QStringLiteral("now")}).status, 1);
}

// Any message of the run gives 2, also the ones without an icon.
void TablesCliTest::generate_with_a_message()
{
    test::Workspace ws;
    ws.configure();
    const CliRun r = run_cli(ws.dir(), {QStringLiteral("generate")});
    QCOMPARE(r.status, 2);
    QVERIFY(r.err.contains(QStringLiteral("Retraitements non encore saisis.")));
}

void TablesCliTest::generate_database_failure()
{
    test::Workspace ws;
    ws.configure();
    // The cell that must outlive the failed run.
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1, 0, 0, QStringLiteral("kept"));
    // The run rewrites a stored cell, or deletes it: either is refused.
    for (const char* change : {"DELETE", "UPDATE"})
        ws.db().exec(
            QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON tableaux BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(QLatin1String(change)));
    const CliRun r = run_cli(ws.dir(), {QStringLiteral("generate")});
    QCOMPARE(r.status, 3);
    // The trigger's text reaches the error output once, even though the run could meet the refusal
    // on more than one cell.
    QCOMPARE(r.err.count(QStringLiteral("refused")), 1);
    // The triggers do not block insertions, so a count of 1 also shows that no cell added by the
    // failed run was left behind.
    QCOMPARE(ws.count(QStringLiteral("tableaux")), 1);
}

// An infinity written by another tool into an amount: reported with its sub-section and column,
// exit 2; the cells of the last run stay.
void TablesCliTest::generate_with_an_invalid_amount()
{
    test::Workspace ws;
    ws.configure();
    test::enter_some_accounts(ws);
    // A first good run gives the cells that the failing run must not touch.
    QCOMPARE(run_cli(ws.dir(), {QStringLiteral("generate")}).status, 0);
    const QStringList before = test::all_cells(ws.db());
    // Takes the label of the lowest numSSI in section 3, the same sub-section that the UPDATE
    // below picks with min(numSSI).
    const QString label = ws.scalar(QStringLiteral("SELECT libelle FROM SSI WHERE numSI = 3 ORDER BY numSSI")).toString();
    // 9e999 is beyond the range of a double, so SQLite stores it as infinity.
    const QString written = test::sqlite3_exec(ws.state.chemin_base,
                                               QStringLiteral("UPDATE charge SET groupe2 = 9e999 WHERE numSSI = "
                                                              "(SELECT min(numSSI) FROM SSI WHERE numSI = 3);"));
    QVERIFY2(written.isEmpty(), qPrintable(written));
    const CliRun r = run_cli(ws.dir(), {QStringLiteral("generate")});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Montant invalide : %1, Groupe 2.").arg(label));
    // All cells are compared, not just their number, so a run that rewrote some before noticing
    // the amount would fail here.
    QCOMPARE(test::all_cells(ws.db()), before);
}

// Row or column numbers that another tool stored beyond 16 bits or as non-integers: the table
// cannot be read, whatever its other cells; no file is written and an older one is removed.
void TablesCliTest::render_unreadable_coordinates_data()
{
    // The values are put into the SQL text as they stand, so text brings its own quotes and NULL
    // is the SQL null.
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("colonne");
    // 65536 is 2 to the power 16: cut to 16 bits it becomes 0 and would pass for a second cell at
    // (0,0).
    QTest::newRow("row 65536, which 16 bits read as 0") << "65536"
                                                        << "0";
    QTest::newRow("row beyond 16 bits") << "70000"
                                        << "1";
    // One below -32768, the lowest 16-bit value; cut to 16 bits it would become 32767.
    QTest::newRow("column below 16 bits") << "1"
                                          << "-32769";
    QTest::newRow("fraction") << "1.5"
                              << "0";
    QTest::newRow("text") << "'un'"
                          << "0";
    QTest::newRow("missing") << "NULL"
                             << "0";
}

void TablesCliTest::render_unreadable_coordinates()
{
    QFETCH(QString, ligne);
    QFETCH(QString, colonne);
    test::Workspace ws;
    ws.configure();
    // Two valid cells fill row 0, so the table would render without the bad row added below.
    for (int c = 0; c < 2; ++c)
        test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1, 0, c,
                          QStringLiteral("Tableau"));
    const QString html = ws.state.output_path(QStringLiteral(".tableau1.htm"));
    QFile older(html);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older run");
    // Closed before the program starts, so that it finds the complete file and no open handle.
    older.close();
    // Establishment and year are copied from config, so the bad cell belongs to the very table
    // that is rendered.
    const QString written = test::sqlite3_exec(
        ws.state.chemin_base, QStringLiteral("INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) "
                                             "SELECT 1, %1, %2, 'x', finess, annee FROM config;")
                                  .arg(ligne, colonne));
    QVERIFY2(written.isEmpty(), qPrintable(written));
    const CliRun r = run_cli(ws.dir(), {QStringLiteral("render"), QStringLiteral("1")});
    QCOMPARE(r.status, 2);
    QCOMPARE(r.out_lines(), QStringList());
    // The whole error output is this one message: coordinates are refused once for the table,
    // before either file is begun.
    QCOMPARE(r.err.trimmed(), k_shortage);
    QVERIFY(!QFile::exists(html));
    QVERIFY(!QFile::exists(ws.state.output_path(QStringLiteral(".tableau1.csv"))));
}

// The slots need no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TablesCliTest)
#include "tst_tables_cli.moc"
