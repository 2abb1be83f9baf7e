// The cell store's batches, and the generation run: what it clears, the order of the builders,
// the stop after Table 1B, the one transaction, the busy pointer.
#include "support/other_program.h"
#include "support/workspace.h"
#include "table_fixture.h"
#include "tables/builders.h"
#include "tables/cell_store.h"
#include "tables/generation.h"

#include <QTest>

#include <algorithm>
#include <tuple>

using namespace tolka;

namespace {

// Shown by the fake Table 1B when it stops and also compared with what the real builders say, so
// this text must match the real message to the letter.
const QString k_not_entered = QStringLiteral(
    "Retraitements non encore saisis. Veuillez terminer avant de lancer la réalisation des tableaux.");

// Builders that note their calls and write one cell of their table; `stop_1b` makes Table 1B
// stop as when the accounts are not entered; `failing` names the builder whose statement fails.
struct FakeBuilders {
    // A name is added before its builder does anything else, so a failing builder is listed too.
    // The list is not emptied between two runs.
    QStringList calls;
    bool stop_1b = false;
    // Compared with the name given to a writer: "1", "1b", "1c", "2" or "synthese". Another
    // spelling makes no builder fail.
    QString failing;

    TableBuilders::Builder writer(const QString& name, qint16 numero)
    {
        // The closure holds a pointer to this object, so the FakeBuilders must outlive the run
        // that uses its builders. A test may set `stop_1b` or `failing` up to the moment of the
        // call.
        return [this, name, numero](GenerationContext& c) {
            calls << name;
            // The cell is written before the failing statement, so a failed run has work of its
            // own to undo and not just the clearing.
            c.cells.ecrit_cellule(numero, 0, 0, name);
            if (name == failing)
                c.state.base.exec(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
        };
    }
    // The builders are given by position: Table 1, 1B, 1C, 2, then the synthesis. Swapping two of
    // them would still compile where their types agree, and the order tests would then check the
    // wrong thing.
    TableBuilders builders()
    {
        const TableBuilders::Builder table1b = writer(QStringLiteral("1b"), Table1B);
        // `table1b` is copied into the closure because the local variable is gone once builders()
        // returns.
        const auto stopping_1b = [this, table1b](GenerationContext& c) {
            // The cell is written before the stop is decided, so a stopped run still leaves a row
            // for table 10.
            table1b(c);
            if (!stop_1b)
                return Next::Continue;
            c.ui.critical(k_not_entered);
            return Next::Stop;
        };
        return TableBuilders{writer(QStringLiteral("1"), Table1), stopping_1b, writer(QStringLiteral("1c"), Table1C),
                             writer(QStringLiteral("2"), Table2), writer(QStringLiteral("synthese"), TableSynthese)};
    }
};

// Records whether the busy pointer was on while each message was shown.
class BusyWatchingUi : public ScriptedUi {
public:
    using ScriptedUi::message;
    // The pointer's state is noted before the message is passed on, so it is the state at the
    // moment the run asks for the message.
    void message(const QString& text, Icon icon, const QString& title) override
    {
        busy_during_messages << busy();
        ScriptedUi::message(text, icon, title);
    }
    // One entry per message, so comparing the whole list checks the number of messages as well as
    // the pointer.
    QList<bool> busy_during_messages;
};

} // namespace

// Qt Test calls the private slots one by one, and a slot ending in `_data` supplies the rows for
// the one of the same name. A test sets up its own workspace, so none relies on cells left by
// another.
class GenerationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cells_wait_then_go_in_index_order_data();
    void cells_wait_then_go_in_index_order();
    void waiting_cells_read_flushed_by_table_and_dropped();
    void builders_in_order_data();
    void builders_in_order();
    void clears_only_the_current_cells();
    void stop_keeps_what_was_written();
    void database_failure_keeps_previous_cells_data();
    void database_failure_keeps_previous_cells();
    void busy_pointer_lifted_for_messages();
    void stored_amounts_no_table_can_show_data();
    void stored_amounts_no_table_can_show();
    void real_run_twice_gives_same_cells();
    void real_run_stops_when_accounts_not_entered();
};

// The counts sit around a batch of 32 cells: 31 leaves it unfilled, 32 fills it exactly, 33 leaves
// one cell over, and 70 makes two batches and a rest of 6.
void GenerationTest::cells_wait_then_go_in_index_order_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("one short of a batch") << 31;
    QTest::newRow("one batch") << 32;
    QTest::newRow("one batch and one") << 33;
    QTest::newRow("batches and a rest") << 70;
}

// Cells written in any order, some at the same place, numbers as bytes and labels as texts:
// nothing is in the database until flush(), then the rows follow the table's index, cells at
// the same place in the order written, with the establishment and year of the store.
void GenerationTest::cells_wait_then_go_in_index_order()
{
    QFETCH(int, count);
    test::Workspace ws;
    ws.configure();
    const QString finess = ws.state.finess_courant;
    const qint16 annee = ws.state.annee_courante;
    QList<QStringList> written;
    {
        Transaction transaction(ws.db());
        CellStore store(ws.db(), finess, annee);
        // The places are mixed on purpose. Cells 2 and 22 both go to Table 1B, column 2, and to
        // the same line, as 20 is a multiple of 4 and of 5. With 31 cells that line is 1, from 29
        // % 4 and 9 % 4.
        for (int k = 0; k < count; ++k) {
            const qint16 numero = k % 3 == 0 ? Table2 : Table1B;
            const auto ligne = static_cast<qint16>((count - k) % 4);
            const auto colonne = static_cast<qint16>(k % 5);
            // Even cells are labels such as "Libellé 4" and odd ones are numbers such as "3,5".
            // The two kinds go through the two writing methods, whose cells must end in one common
            // order.
            const QString text = k % 2 == 0 ? QStringLiteral("Libellé %1").arg(k)
                                            : QString::number(k) + QStringLiteral(",5");
            // Cell 0 is a null string. It must reach the database as an empty text, which the null
            // check on the stored values verifies.
            if (k % 2 == 0)
                store.ecrit_cellule(numero, ligne, colonne, k == 0 ? QString() : text);
            else
                store.ecrit_cellule_utf8(numero, ligne, colonne, text.toUtf8());
            written << QStringList{QString::number(numero), QString::number(ligne), QString::number(colonne),
                                   k == 0 ? QString() : text};
        }
        // This holds for 70 cells too, so a batch that is full must still wait for flush().
        QCOMPARE(ws.count(QStringLiteral("tableaux")), 0);
        store.flush();
        transaction.commit();
    }
    // A stable sort keeps cells of the same place in the order written, as the store must. With
    // std::sort their order would be open and the comparison could fail at random.
    std::stable_sort(written.begin(), written.end(), [](const QStringList& a, const QStringList& b) {
        // The key compares numbers and not texts: as text, table "10" would come before table "2".
        const auto key = [](const QStringList& c) { return std::make_tuple(c[0].toInt(), c[1].toInt(), c[2].toInt()); };
        return key(a) < key(b);
    });
    QList<QStringList> stored;
    // The rowid follows the order of insertion here, so the query shows the order in which the
    // store sent its rows. Sorting by place would hide a wrong one.
    Query q(ws.db(), QStringLiteral("SELECT numero, ligne, colonne, valeur, finess, annee FROM tableaux ORDER BY rowid"));
    q.exec();
    while (q.next()) {
        QVERIFY(!q.value(3).isNull());
        QCOMPARE(q.value(4).toString(), finess);
        QCOMPARE(q.value(5).toInt(), int{annee});
        stored << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    }
    QCOMPARE(stored, written);
}

// Reading a table gives its waiting cells too, after the stored ones at the same place;
// flushing one table inserts only its cells; clearing drops the waiting ones.
void GenerationTest::waiting_cells_read_flushed_by_table_and_dropped()
{
    test::Workspace ws;
    ws.configure();
    const QString finess = ws.state.finess_courant;
    const qint16 annee = ws.state.annee_courante;
    // These two rows are put in the database directly, so they count as stored while the three
    // below are waiting.
    test::insert_cell(ws.db(), finess, annee, Table1, 0, 0, QStringLiteral("stored"));
    test::insert_cell(ws.db(), finess, annee, Table1, 1, 0, QStringLiteral("stored below"));
    CellStore store(ws.db(), finess, annee);
    // Column 1 is written before column 0, so a read in writing order would not give the expected
    // list.
    store.ecrit_cellule_utf8(Table1, 0, 1, "1,5");
    store.ecrit_cellule(Table1, 0, 0, QStringLiteral("waiting"));
    store.ecrit_cellule(Table2, 0, 0, QStringLiteral("other table"));
    QStringList read;
    for (const Cell& cell : store.read_table(Table1))
        read << QStringLiteral("%1,%2=%3").arg(cell.ligne).arg(cell.colonne).arg(cell.valeur);
    QCOMPARE(read, (QStringList{"0,0=stored", "0,0=waiting", "0,1=1,5", "1,0=stored below"}));
    // Still the two stored rows: reading a table must not send its waiting cells to the database.
    QCOMPARE(ws.count(QStringLiteral("tableaux")), 2);
    store.flush_table(Table1);
    QCOMPARE(test::cells_of(ws.db(), finess, annee, Table1),
             (QStringList{"0,0=stored", "0,0=waiting", "0,1=1,5", "1,0=stored below"}));
    // The cell of table 2 is neither inserted nor lost by the flush of Table 1; it is still
    // waiting.
    QCOMPARE(ws.count(QStringLiteral("tableaux WHERE numero = 2")), 0);
    QCOMPARE(store.waiting_cells(Table2).size(), 1);
    // At this point four rows are stored and one cell waits. The flush after the clearing would
    // insert that cell if it had been kept, so a count of 0 covers both the stored and the waiting
    // ones.
    store.clear();
    store.flush();
    QCOMPARE(ws.count(QStringLiteral("tableaux")), 0);
}

void GenerationTest::builders_in_order_data()
{
    QTest::addColumn<bool>("stop_1b");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("complete") << false << QStringList{"1", "1b", "1c", "2", "synthese"};
    // The stop does not take effect at once: 1C is still called after 1B, and what is skipped is
    // Table 2 and the synthesis.
    QTest::newRow("Table 1B stops") << true << QStringList{"1", "1b", "1c"};
}

void GenerationTest::builders_in_order()
{
    QFETCH(bool, stop_1b);
    QFETCH(QStringList, calls);
    test::Workspace ws;
    ws.configure();
    FakeBuilders fake;
    fake.stop_1b = stop_1b;
    const GenerationResult r = run_generation(ws.state, ws.ui, fake.builders());
    QCOMPARE(fake.calls, calls);
    QCOMPARE(r.complete, !stop_1b);
    // A stop is not a failure: the run is then neither complete nor failed, and callers must tell
    // the two apart.
    QCOMPARE(r.failed, false);
    QCOMPARE(r.messages, stop_1b ? 1 : 0);
    QVERIFY(!ws.ui.busy());
    // Once on and once off make two changes at least. Without this, a run that never turned the
    // pointer on would pass the check above.
    QVERIFY(ws.ui.busy_changes() >= 2);
}

void GenerationTest::clears_only_the_current_cells()
{
    test::Workspace ws;
    ws.configure(QStringLiteral("750000001"), 2024);
    Database& db = ws.db();
    const QString mine = QStringLiteral("750000001");
    const QString other = QStringLiteral("690000002");
    test::insert_cell(db, mine, 2024, Table1, 0, 0, QStringLiteral("old"));
    // No fake builder writes this table, so its row can go only through the clearing and not by
    // being replaced.
    test::insert_cell(db, mine, 2024, TableFinal, 3, 2, QStringLiteral("old final"));
    test::insert_cell(db, mine, 2023, Table1, 0, 0, QStringLiteral("last year"));
    test::insert_cell(db, other, 2024, Table2, 0, 0, QStringLiteral("other establishment"));
    // An empty QVariant gives a NULL establishment, which in SQL is never equal to a value, so a
    // plain comparison with the current one would miss this row. It is not in the list expected
    // below.
    test::insert_cell(db, QVariant(), 2024, Table1, 0, 0, QStringLiteral("no establishment"));
    FakeBuilders fake;
    run_generation(ws.state, ws.ui, fake.builders());
    // A text reads establishment, year, table, line, column, value. Tables come in number order,
    // so 3 stands before 10 and 11.
    QCOMPARE(test::all_cells(db), (QStringList{
                                      "690000002|2024|2|0|0|other establishment",
                                      "750000001|2023|1|0|0|last year",
                                      "750000001|2024|1|0|0|1",
                                      "750000001|2024|2|0|0|2",
                                      "750000001|2024|3|0|0|synthese",
                                      "750000001|2024|10|0|0|1b",
                                      "750000001|2024|11|0|0|1c",
                                  }));
}

// The cells written before the stop are committed: a new start of the application finds
// tables 1, 10 and 11, and no table 2 of an earlier run.
void GenerationTest::stop_keeps_what_was_written()
{
    test::Workspace ws;
    ws.configure();
    // Table 2 is not built when the run stops, so this row would survive if clearing were left to
    // the builder of each table.
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table2, 0, 0, QStringLiteral("earlier"));
    FakeBuilders fake;
    fake.stop_1b = true;
    const GenerationResult r = run_generation(ws.state, ws.ui, fake.builders());
    QVERIFY(!r.complete);
    QCOMPARE(ws.ui.texts(), QStringList{k_not_entered});
    ws.restart();
    // Three rows for three tables, as a fake builder writes a single cell.
    QCOMPARE(ws.count(QStringLiteral("tableaux WHERE numero IN (1, 10, 11)")), 3);
    QCOMPARE(ws.count(QStringLiteral("tableaux WHERE numero IN (2, 3, 4)")), 0);
}

// The failure comes in the first builder, in the third and in the last, so there are fewer or more
// cells to undo.
void GenerationTest::database_failure_keeps_previous_cells_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("in Table 1") << "1";
    QTest::newRow("in the work-unit table") << "1c";
    QTest::newRow("in the synthesis") << "synthese";
}

void GenerationTest::database_failure_keeps_previous_cells()
{
    QFETCH(QString, failing);
    test::Workspace ws;
    ws.configure();
    const QString finess = ws.state.finess_courant;
    test::insert_cell(ws.db(), finess, ws.state.annee_courante, Table1, 0, 0, QStringLiteral("previous run"));
    test::insert_cell(ws.db(), QVariant(), 2024, Table1, 0, 0, QStringLiteral("no establishment"));
    // Taken after both inserts and before the run, so it shows that the clearing is undone
    // together with the new cells.
    const QStringList before = test::all_cells(ws.db());
    FakeBuilders fake;
    fake.failing = failing;
    const GenerationResult r = run_generation(ws.state, ws.ui, fake.builders());
    QVERIFY(r.failed);
    QVERIFY(!r.complete);
    QCOMPARE(r.messages, 1);
    // One failure and one message in all: the error must not be reported a second time on its way
    // out of the run.
    QCOMPARE(ws.ui.failures(), 1);
    QCOMPARE(ws.ui.shown().size(), 1);
    QVERIFY(!ws.ui.busy());
    // A transaction left open here would take in the next run, whose cells would then not be
    // committed.
    QCOMPARE(ws.db().transaction_depth(), 0);
    QCOMPARE(test::all_cells(ws.db()), before);
    // The run after the failure works on the same connection.
    fake.failing.clear();
    QVERIFY(run_generation(ws.state, ws.ui, fake.builders()).complete);
}

void GenerationTest::busy_pointer_lifted_for_messages()
{
    test::Workspace ws;
    ws.configure();
    // This object is passed to the run in place of the workspace's own, which does not record the
    // pointer.
    BusyWatchingUi ui;
    FakeBuilders fake;
    // The stop of Table 1B is what makes this run show a message; with no message there would be
    // nothing to watch.
    fake.stop_1b = true;
    run_generation(ws.state, ui, fake.builders());
    // One entry, false: a single message, shown with the pointer lifted. An empty list would fail
    // as well.
    QCOMPARE(ui.busy_during_messages, QList<bool>{false});
    QVERIFY(!ui.busy());
}

// Values written by another tool into the columns the builders read: an infinity, a text, or
// amounts whose sum leaves the range of numbers. The run reports the sub-section and the
// column, calls no builder and keeps the previous cells.
void GenerationTest::stored_amounts_no_table_can_show_data()
{
    QTest::addColumn<QStringList>("statements"); // :first, :second: the first two sub-sections of section 1
    QTest::addColumn<QString>("message");        // %1, %2: their labels
    // arg() fills in the assignment now, while ":first" stays in the text until the test knows the
    // number of the sub-section.
    const QString first = QStringLiteral("UPDATE charge SET %1 WHERE numSSI = :first");
    // 1e999 is beyond the range of a double, so SQLite stores it as an infinity.
    QTest::newRow("infinity") << QStringList{first.arg("groupe1 = 1e999")} << "Montant invalide : %1, Groupe 1.";
    QTest::newRow("minus infinity") << QStringList{first.arg("credexc = -1e999")}
                                    << "Montant invalide : %1, Crédits Exception.";
    // SQLite keeps a text that is no number as it is, even in a number column, so a reader can
    // meet one there.
    QTest::newRow("text in a number column")
        << QStringList{first.arg("nbuo = 'douze'")} << "Montant invalide : %1, Nombre d'UO.";
    QTest::newRow("nan as text") << QStringList{first.arg("recsubs_pnmed = 'nan'")}
                                 << "Montant invalide : %1, Autres recettes subsidiaires Groupe 1 du personnel non médical.";
    // Each amount is valid alone, but 1e308 twice is 2e308, above the largest double of about
    // 1.8e308. The message names the second sub-section, where the sum leaves the range.
    QTest::newRow("sum beyond the range") << QStringList{first.arg("groupe4 = 1e308"),
                                                         QStringLiteral(
                                                             "UPDATE charge SET groupe4 = 1e308 WHERE numSSI = :second")}
                                          << "Montant invalide : %2, Groupe 4.";
    QTest::newRow("reconciliation amount") << QStringList{QStringLiteral("UPDATE recollement SET compte672 = 'x'")}
                                           << "Montant invalide : Données complémentaires, Compte 672-21 + 672-41 + 672-11.";
    QTest::newRow("distributed work units")
        << QStringList{QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) "
                                      "SELECT finess, annee, :first, :second, 1e999 FROM config")}
        << "Montant invalide : %1 vers %2, Nombre d'UO.";
    // Size alone is no reason to refuse: both amounts are finite and add up to 0. This row has no
    // message, so the run must complete.
    QTest::newRow("large amounts that add up") << QStringList{first.arg("groupe1 = 1e300, groupe2 = -1e300")} << QString();
}

void GenerationTest::stored_amounts_no_table_can_show()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, message);
    test::Workspace ws;
    ws.configure();
    Query q(ws.db(), QStringLiteral("SELECT numSSI, libelle FROM SSI WHERE numSI = 1 ORDER BY numSSI LIMIT 2"));
    q.exec();
    QStringList numbers;
    QStringList labels;
    while (q.next()) {
        numbers << q.value(0).toString();
        labels << q.value(1).toString();
    }
    // Checked before at(1) is used below, which needs two entries.
    QCOMPARE(numbers.size(), 2);
    QString sql = statements.join(QStringLiteral(";\n")) + QLatin1Char(';');
    // The numbers are put in as plain text because the statements leave as one script, not as a
    // query with bound values.
    sql.replace(QStringLiteral(":first"), numbers.at(0)).replace(QStringLiteral(":second"), numbers.at(1));
    const QString written = test::sqlite3_exec(ws.state.chemin_base, sql);
    QVERIFY2(written.isEmpty(), qPrintable(written));
    // replace() leaves a message without markers as it is. arg() would not do: in a message that
    // has just %2, it would put the first label there.
    message.replace(QStringLiteral("%1"), labels.at(0)).replace(QStringLiteral("%2"), labels.at(1));
    test::insert_cell(ws.db(), ws.state.finess_courant, ws.state.annee_courante, Table1, 0, 0, QStringLiteral("previous"));
    // Taken after the statements have run, so it differs from the final state only if the
    // generation touched the cells.
    const QStringList before = test::all_cells(ws.db());

    FakeBuilders fake;
    const GenerationResult r = run_generation(ws.state, ws.ui, fake.builders());
    // The valid row ends here; the checks further down are for runs that were refused.
    if (message.isEmpty()) {
        QVERIFY(r.complete);
        QCOMPARE(ws.ui.texts(), QStringList());
        return;
    }
    QCOMPARE(ws.ui.texts(), QStringList{message});
    QCOMPARE(ws.ui.shown().first().icon, Icon::Critical);
    QVERIFY(!r.complete);
    // A refused amount is no database failure, so `failed` stays false although the run is not
    // complete.
    QVERIFY(!r.failed);
    QCOMPARE(r.messages, 1);
    // No call at all: the amounts are checked before the first builder, even when the bad one
    // concerns a later table.
    QCOMPARE(fake.calls, QStringList());
    QCOMPARE(test::all_cells(ws.db()), before);
    QCOMPARE(ws.db().transaction_depth(), 0);
    QVERIFY(!ws.ui.busy());
}

// With the real builders: the same data gives the same cells, every time.
void GenerationTest::real_run_twice_gives_same_cells()
{
    test::Workspace ws;
    ws.configure();
    // Without accounts the real Table 1B would stop the run, as the last test shows.
    test::enter_some_accounts(ws);
    const GenerationResult first = run_generation(ws.state, ws.ui);
    // If the run did not complete, the messages it showed are printed to tell why.
    QVERIFY2(first.complete, qPrintable(ws.ui.texts().join(QLatin1Char('|'))));
    const QStringList once = test::all_cells(ws.db());
    // Two runs that wrote nothing would also be equal, so there must be cells to compare.
    QVERIFY(ws.count(QStringLiteral("tableaux WHERE numero = 1")) > 0);
    // The second run starts from the first one's cells. Rows left uncleared would show up as
    // duplicates.
    QVERIFY(run_generation(ws.state, ws.ui).complete);
    QCOMPARE(test::all_cells(ws.db()), once);
}

// A new year whose accounts are all zero: Table 1B stops the run; the work-unit table is
// still produced and tables 2, 3 and 4 are absent.
void GenerationTest::real_run_stops_when_accounts_not_entered()
{
    test::Workspace ws;
    ws.configure();
    const GenerationResult r = run_generation(ws.state, ws.ui);
    QVERIFY(!r.complete);
    QCOMPARE(ws.ui.texts(), QStringList{k_not_entered});
    // Table 11 comes after the table that stops, so its rows show that the real run goes on as far
    // as the fake one.
    QVERIFY(ws.count(QStringLiteral("tableaux WHERE numero = 11")) > 0);
    QCOMPARE(ws.count(QStringLiteral("tableaux WHERE numero IN (2, 3, 4)")), 0);
    QVERIFY(!ws.ui.busy());
}

// No graphical application is created, so the tests run without a display.
QTEST_GUILESS_MAIN(GenerationTest)
#include "tst_generation.moc"
