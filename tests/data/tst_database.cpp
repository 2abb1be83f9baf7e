// The data store: schema, reference data, upgrade of an older file, files that must not be
// touched, and the statement and transaction wrappers.

#include "core/startup.h"
#include "data/database.h"
#include "data/schema.h"
#include "support/unprivileged.h"
#include "support/workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace tolka;
using tolka::test::Workspace;

namespace {

// Digest of the file's whole content. Two equal results mean the bytes are the same, whatever has
// happened to time stamps or permissions in between.
QByteArray file_hash(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data is not a test
// of its own: it fills the table of rows for the slot of the same name, which then runs once per
// row and reads it with QFETCH. Each test builds its own Workspace, so none depends on what an
// earlier one stored.
class DataTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void new_database_has_every_table_and_column_in_order();
    void reference_data_follows_the_section_rules();
    void older_file_is_upgraded_and_repaired();
    void column_names_match_in_lower_case();
    void missing_table_is_created();
    void files_that_are_not_usable_databases_are_left_untouched_data();
    void files_that_are_not_usable_databases_are_left_untouched();
    void values_are_bound_and_statements_rebound();
    void transaction_rolls_back_unless_committed();
    void failed_statement_carries_engine_text();
    void one_statement_per_text_data();
    void one_statement_per_text();
    void subsection_numbers_are_never_reused();
    void start_up_only_reads_beside_another_program_data();
    void start_up_only_reads_beside_another_program();
    void values_another_program_leaves_empty_are_repaired_data();
    void values_another_program_leaves_empty_are_repaired();
    void bulk_statement_writes_in_the_callers_transaction();
    void bulk_statement_reads_values_as_qt_sql_data();
    void bulk_statement_reads_values_as_qt_sql();
    void bulk_statement_binds_as_qt_sql_data();
    void bulk_statement_binds_as_qt_sql();
    void bulk_statement_failures_are_errors_data();
    void bulk_statement_failures_are_errors();
};

void DataTest::new_database_has_every_table_and_column_in_order()
{
    Workspace w;
    // NotConfigured is the good outcome here: the store was created, but no establishment has been
    // entered yet. Tests that call configure() expect Ready instead.
    QCOMPARE(w.started, StartupResult::NotConfigured);
    // The lists are compared whole, so the order and the letter case of the names count, and an
    // added column fails the test as much as a missing one.
    const QList<QPair<QString, QStringList>> expected = {
        {"SI", {"numSI", "libelle", "liblong"}},
        {"typeSSI", {"numSI", "typeSSI", "libelle"}},
        {"catpers", {"numcatpers", "numcatpers2", "libelle"}},
        {"config", {"finess", "annee", "libelle"}},
        {"SSI", {"numSSI", "finess", "annee", "numSI", "typeSSI", "libelle"}},
        {"effmed", {"finess", "annee", "numSSI", "ph", "internes", "assist", "nbvac", "HospitaloU"}},
        {"effnonmed", {"finess", "annee", "numSSI", "numcatpers", "adm", "sgn", "reed", "medt", "ouvr", "ces"}},
        {"recollement", {"finess", "annee", "compte603", "compte672", "compte675", "medgratuit", "autres_dep"}},
        {"ssi_repuo", {"finess", "annee", "nssi1", "nssi2", "nbuo"}},
        {"tableaux", {"numero", "ligne", "colonne", "valeur", "finess", "annee"}},
    };
    for (const auto& [table, columns] : expected)
        QCOMPARE(table_columns(w.db(), table), columns);

    const QStringList charge = table_columns(w.db(), "charge");
    QCOMPARE(charge.size(), 27);
    // In charge only the first four columns and the one at index 16 are held to a position. The 22
    // names below may stand anywhere; 4 + 1 + 22 accounts for all 27 columns.
    QCOMPARE(charge.mid(0, 4), QStringList({"finess", "annee", "numSI", "numSSI"}));
    QCOMPARE(charge.at(16), QString("UO"));
    for (const char* c : {"groupe1",      "groupe2",      "groupe3",        "groupe4",      "credexc",      "recsubs",
                          "recsubs_smur", "repr111",      "recsubs_aut",    "nbuo",         "ces",          "persmed",
                          "persmed_b",    "med_ded_mad",  "med_suppl_mad",  "reconst_hono", "recsubs_pmed", "persnonmed",
                          "persnonmed_b", "nmed_ded_mad", "nmed_suppl_mad", "recsubs_pnmed"})
        QVERIFY2(charge.contains(QString::fromLatin1(c)), c);

    // Per-year reads go through an index, not a scan of the whole table.
    for (const char* table : {"SSI", "charge", "effmed", "effnonmed", "recollement", "ssi_repuo", "tableaux"}) {
        // A table name cannot be bound as a parameter, so it is put into the text; the two filter
        // values are bound as usual.
        Query plan(w.db(), QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE finess = ? AND annee = ?")
                               .arg(QString::fromLatin1(table)));
        plan.bind("750000001").bind(2024).exec();
        QString details;
        // A plan can have several rows, so their details are joined before the search. SQLite
        // writes "USING INDEX" for a lookup through an index, while a plain scan of the table
        // lacks these words.
        while (plan.next())
            details += plan.value("detail").toString();
        QVERIFY2(details.contains("USING INDEX"), qPrintable(details));
    }
    for (const char* table : {"SSI", "charge", "effmed", "effnonmed", "recollement", "ssi_repuo", "tableaux"})
        QVERIFY2(w.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", {table}).toInt() > 0,
                 table);
}

void DataTest::reference_data_follows_the_section_rules()
{
    Workspace w;
    Query si(w.db(), "SELECT numSI, libelle, liblong FROM SI ORDER BY numSI");
    si.exec();
    int n = 0;
    while (si.next()) {
        ++n;
        const QString label = si.value(1).toString();
        // The sections must be numbered from 1 without a gap, and the fourth character of the
        // label must be that number: the third row has numSI 3 and a label ending in "3". Building
        // the digit from '0' + n holds for numbers of one digit.
        QCOMPARE(si.value(0).toInt(), n);
        QCOMPARE(label.size(), 4);
        QCOMPARE(label.at(3), QChar('0' + n));
        QVERIFY(!si.value(2).toString().isEmpty());
    }
    QCOMPARE(n, 6);
    QVERIFY(w.count("typeSSI") <= 17);
    // count() takes whatever may follow FROM, so a condition can come after the table name. Zero
    // means that each section has at least one type.
    QCOMPARE(w.count("SI WHERE numSI NOT IN (SELECT numSI FROM typeSSI)"), 0);
    QCOMPARE(w.scalar("SELECT libelle FROM typeSSI WHERE numSI = 5 AND typeSSI = 1").toString(),
             QString("Logistique générale"));
    QCOMPARE(w.scalar("SELECT libelle FROM typeSSI WHERE numSI = 5 AND typeSSI = 2").toString(),
             QString("Logistique Médicale"));
    QVERIFY(w.count("typeSSI WHERE numSI = 2 AND libelle LIKE '%SMUR%'") >= 1);
    // The inner SELECT sorts before group_concat joins the numbers, so one comparison covers both
    // which categories belong to group 2 and how many there are.
    QCOMPARE(w.scalar("SELECT group_concat(numcatpers) FROM (SELECT numcatpers FROM catpers WHERE numcatpers2 = 2 "
                      "ORDER BY numcatpers)")
                 .toString(),
             QString("2,3,4"));
    // No type label contains the separator of the charges window's list.
    QCOMPARE(w.count("typeSSI WHERE libelle LIKE '% - %'"), 0);
}

void DataTest::older_file_is_upgraded_and_repaired()
{
    // Declared before the Workspace so that it is destroyed after it: the folder must exist for as
    // long as the program has its file open.
    QTemporaryDir dir;
    {
        // The block ends the life of this connection before the Workspace opens the same file.
        Database db;
        // open() returns something that tests as false on success, hence the negation here and in
        // the other tests.
        QVERIFY(!db.open(dir.filePath("vaviveruv2.mdb")));
        // The shape of a file from before the personnel columns and the per-year cells.
        db.exec("CREATE TABLE charge (finess TEXT, annee INTEGER, numSI INTEGER, numSSI INTEGER, groupe1 REAL, "
                "groupe2 REAL, groupe3 REAL, groupe4 REAL, credexc REAL, recsubs REAL, recsubs_smur REAL, repr111 REAL, "
                "recsubs_aut REAL, nbuo REAL, ces REAL, persmed REAL, UO TEXT, med_ded_mad REAL, med_suppl_mad REAL, "
                "reconst_hono REAL, persnonmed REAL, nmed_ded_mad REAL, nmed_suppl_mad REAL)");
        db.exec("CREATE TABLE recollement (finess TEXT, annee INTEGER, compte603 REAL, compte672 REAL, compte675 REAL, "
                "medgratuit REAL)");
        db.exec("CREATE TABLE tableaux (numero INTEGER, ligne INTEGER, colonne INTEGER, valeur TEXT)");
        // Both personnel groups have non-zero corrections here, so a term left out or given the
        // wrong sign changes the result. The row after it has zeros and a fraction, which shows
        // that the amounts are not rounded to integers.
        db.exec("INSERT INTO charge (finess, annee, numSI, numSSI, persmed, med_ded_mad, med_suppl_mad, reconst_hono, "
                "persnonmed, nmed_ded_mad, nmed_suppl_mad, UO) VALUES ('750000001', 2002, 1, 1, 1000, 200, 50, 30, "
                "500, 40, 10, ' ')");
        db.exec("INSERT INTO charge (finess, annee, numSI, numSSI, persmed, med_ded_mad, med_suppl_mad, reconst_hono, "
                "persnonmed, nmed_ded_mad, nmed_suppl_mad, UO) VALUES ('750000001', 2003, 1, 2, 10.5, 0, 0, 0, 7, 1, "
                "2, ' ')");
        // Without a column list the values must match the table's columns one for one. Six values
        // fit the old shape, which has no autres_dep yet.
        db.exec("INSERT INTO recollement VALUES ('750000001', 2002, 1, 2, 3, 4)");
        db.exec("INSERT INTO tableaux VALUES (1, 0, 0, 'x')");
    }
    Workspace w(dir.path());
    QCOMPARE(w.started, StartupResult::NotConfigured);
    const QStringList charge = table_columns(w.db(), "charge");
    // The old table has 23 columns. The upgrade has to add exactly the four named below, which
    // gives the 27 of a new file.
    QCOMPARE(charge.size(), 27);
    for (const char* c : {"recsubs_pmed", "recsubs_pnmed", "persmed_b", "persnonmed_b"})
        QCOMPARE(charge.count(QString::fromLatin1(c)), 1);
    // Added columns come last and carry the spelling the upgrade gives them, "Finess" and "Annee",
    // where a new file has lower case. SQLite ignores case in column names, so the same statements
    // work on both.
    QCOMPARE(table_columns(w.db(), "tableaux"), QStringList({"numero", "ligne", "colonne", "valeur", "Finess", "Annee"}));
    QVERIFY(table_columns(w.db(), "recollement").contains("autres_dep"));

    QCOMPARE(w.scalar("SELECT autres_dep FROM recollement").toDouble(), 0.0);
    struct Expected {
        int numSSI;
        double persmed_b;
        double persnonmed_b;
    };
    // Gross = net + deductible - supplementary (+ 0 other receipts) (- fees).
    for (const Expected& e : {Expected{1, 1000 + 200 - 50 - 30, 500 + 40 - 10}, Expected{2, 10.5, 7 + 1 - 2}}) {
        // For row 1 the medical gross is 1000 + 200 - 50 - 30 = 1120 and the other 500 + 40 - 10 =
        // 530. For row 2 they are 10.5 and 7 + 1 - 2 = 6. Fees are taken off the medical side
        // only.
        Query q(w.db(), "SELECT recsubs_pmed, recsubs_pnmed, persmed_b, persnonmed_b FROM charge WHERE numSSI = ?");
        q.bind(e.numSSI).exec();
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 0.0);
        QCOMPARE(q.value(1).toDouble(), 0.0);
        QCOMPARE(q.value(2).toDouble(), e.persmed_b);
        QCOMPARE(q.value(3).toDouble(), e.persnonmed_b);
    }
    // The rest of the schema was created around the old tables.
    QVERIFY(table_exists(w.db(), "SSI"));
    // Reference data must also be filled in when the file existed before, not just when it is new.
    QVERIFY(w.count("SI") == 6);

    // A second start changes nothing.
    w.db().exec("UPDATE charge SET persmed_b = 1 WHERE numSSI = 1");
    QCOMPARE(w.restart(), StartupResult::NotConfigured);
    QCOMPARE(table_columns(w.db(), "charge").size(), 27);
    QCOMPARE(w.scalar("SELECT persmed_b FROM charge WHERE numSSI = 1").toInt(), 1);
}

void DataTest::column_names_match_in_lower_case()
{
    QTemporaryDir dir;
    {
        Database db;
        QVERIFY(!db.open(dir.filePath("vaviveruv2.mdb")));
        // The last column differs from the schema's autres_dep in case only. An upgrade that
        // compared names exactly would try to add it again, which SQLite refuses as a duplicate
        // column.
        db.exec("CREATE TABLE recollement (finess TEXT, annee INTEGER, compte603 REAL, compte672 REAL, compte675 REAL, "
                "medgratuit REAL, Autres_Dep REAL)");
    }
    Workspace w(dir.path());
    const QStringList columns = table_columns(w.db(), "recollement");
    QCOMPARE(columns.size(), 7);
    // The existing spelling is kept: the column is recognised, not renamed.
    QCOMPARE(columns.last(), QString("Autres_Dep"));
}

void DataTest::missing_table_is_created()
{
    Workspace w;
    // One table with reference data and one without: the first must come back with its four rows,
    // the second only has to exist.
    w.db().exec("DROP TABLE catpers");
    w.db().exec("DROP TABLE ssi_repuo");
    QCOMPARE(w.restart(), StartupResult::NotConfigured);
    QCOMPARE(w.count("catpers"), 4);
    QVERIFY(table_exists(w.db(), "ssi_repuo"));
}

void DataTest::files_that_are_not_usable_databases_are_left_untouched_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<QString>("reason");
    QByteArray jet(4096, '\0');
    // Overwrites 15 bytes with 15, so the content keeps its length of 4096 bytes, with the text
    // starting at offset 4.
    jet.replace(4, 15, "Standard Jet DB");
    QTest::newRow("Jet file of the former program") << jet << false << "n'est pas une base de données SQLite";
    // The length is given because the sixteenth byte of the SQLite header is a zero, which would
    // otherwise end the string after 15. With the header right and the rest filler, the file
    // passes for SQLite until its content is read.
    QByteArray damaged("SQLite format 3\0", 16);
    damaged += QByteArray(4080, '\x5a');
    QTest::newRow("damaged SQLite file") << damaged << false << "endommagée";
    // The content stays empty because the test makes a real database for this row, so that the
    // missing write permission is the only thing wrong with it.
    QTest::newRow("read-only file") << QByteArray() << true << "lecture seule";
}

void DataTest::files_that_are_not_usable_databases_are_left_untouched()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read_only);
    QFETCH(QString, reason);
    if (read_only)
        TOLKA_RUN_UNPRIVILEGED();
    QTemporaryDir dir;
    // The Workspace below is given only the folder, so the file must bear the name the program
    // looks for there.
    const QString path = dir.filePath("vaviveruv2.mdb");
    if (read_only) {
        Database db;
        QVERIFY(!db.open(path));
        db.exec("CREATE TABLE x (a)");
        // Closed before the permissions change, as this object would otherwise keep the file open
        // until the end of the block.
        db.close();
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        // Some accounts can write whatever the permission bits say. The failure under test cannot
        // be produced there, so the row is skipped.
        if (QFileInfo(path).isWritable())
            QSKIP("running with rights that ignore file permissions");
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Taken once the file is prepared and before the program starts, so that a difference can only
    // come from the start.
    const QByteArray before = file_hash(path);
    Workspace w(dir.path());
    QCOMPARE(w.started, StartupResult::Failed);
    // The user must get one message and no more, with both the reason and the file's path in it.
    QCOMPARE(w.ui.shown().size(), 1);
    QCOMPARE(w.ui.shown().first().icon, Icon::Critical);
    QVERIFY2(w.ui.last_text().contains(reason), qPrintable(w.ui.last_text()));
    QVERIFY(w.ui.last_text().contains(QDir::toNativeSeparators(path)));
    QCOMPARE(file_hash(path), before);
    // SQLite puts its rollback journal beside the database under this name when it begins to
    // write, so one left here would show an attempt to change the file.
    QVERIFY(!QFile::exists(path + "-journal"));
}

void DataTest::values_are_bound_and_statements_rebound()
{
    Workspace w;
    Query insert(w.db(), "INSERT INTO config (finess, annee, libelle) VALUES (?, ?, ?)");
    // Each bind() fills the next placeholder from the left, and after exec() the count begins
    // again at the first, as the next line relies on. The label holds an apostrophe and an SQL
    // statement, which must be stored as plain text.
    insert.bind("750000001").bind(2024).bind("Centre l'Espérance; DROP TABLE SSI").exec();
    insert.bind("2A0000001").bind(2025).bind("Hôpital \"Saint\" Jean").exec();
    QCOMPARE(w.count("config"), 2);
    QCOMPARE(w.scalar("SELECT libelle FROM config WHERE finess = ?", {"750000001"}).toString(),
             QString("Centre l'Espérance; DROP TABLE SSI"));
    QCOMPARE(w.scalar("SELECT annee FROM config WHERE libelle = ?", {"Hôpital \"Saint\" Jean"}).toInt(), 2025);
    QVERIFY(table_exists(w.db(), "SSI"));
}

void DataTest::transaction_rolls_back_unless_committed()
{
    Workspace w;
    {
        // The outer transaction stays open across both inner ones. An inner one undoes or keeps
        // only its own part, and what it keeps is final only once the outer one commits.
        Transaction outer(w.db());
        w.db().exec("INSERT INTO config (finess) VALUES ('A')");
        {
            Transaction inner(w.db());
            w.db().exec("INSERT INTO config (finess) VALUES ('B')");
        } // inner not committed: only B goes
        {
            Transaction inner(w.db());
            w.db().exec("INSERT INTO config (finess) VALUES ('C')");
            inner.commit();
        }
        outer.commit();
    }
    QCOMPARE(w.scalar("SELECT group_concat(finess) FROM config").toString(), QString("A,C"));
    try {
        // The second statement throws, so commit() is never reached and leaving the block undoes
        // D. The count below therefore stays at the two rows A and C.
        Transaction tx(w.db());
        w.db().exec("INSERT INTO config (finess) VALUES ('D')");
        w.db().exec("INSERT INTO no_such_table VALUES (1)");
        tx.commit();
        QFAIL("the failing statement must throw");
    } catch (const DbError&) {
    }
    QCOMPARE(w.count("config"), 2);
    // A depth left above zero would make the next Transaction behave as an inner one, whose commit
    // does not make anything final.
    QCOMPARE(w.db().transaction_depth(), 0);
}

void DataTest::failed_statement_carries_engine_text()
{
    Workspace w;
    try {
        // The list supplies the values for the placeholders, in order. The unknown column already
        // makes the statement fail when it is prepared.
        w.db().exec("INSERT INTO config (nope) VALUES (?)", {1});
        QFAIL("must throw");
    } catch (const DbError& e) {
        QVERIFY2(e.engine_text().contains("nope"), qPrintable(e.engine_text()));
        QVERIFY(e.statement().contains("INSERT INTO config"));
    }
}

// A text holding several statements is refused as a whole, with a text that says why (the
// driver alone reports "not an error"); a final semicolon or space is one statement.
void DataTest::one_statement_per_text_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    QTest::newRow("two statements") << "INSERT INTO config (finess) VALUES ('A'); DELETE FROM SSI" << true;
    QTest::newRow("two, the second without semicolon") << "INSERT INTO config (finess) VALUES ('A');DELETE FROM SSI" << true;
    QTest::newRow("final semicolon") << "INSERT INTO config (finess) VALUES ('A');" << false;
    QTest::newRow("final semicolon and spaces") << "INSERT INTO config (finess) VALUES ('A');  \n" << false;
}

void DataTest::one_statement_per_text()
{
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    Workspace w;
    // Both outcomes end in checks: a text that runs must not be marked as refused, and one that
    // throws must be.
    try {
        w.db().exec(sql);
        QVERIFY(!refused);
        QCOMPARE(w.count("config"), 1);
    } catch (const DbError& e) {
        QVERIFY(refused);
        QCOMPARE(e.engine_text(),
                 QString("le texte contient plusieurs instructions SQL ; une seule est acceptée à la fois"));
        QCOMPARE(e.statement(), sql);
        // Not even the first of the two statements may have run, or the row 'A' would be there.
        QCOMPARE(w.count("config"), 0);
    }
}

void DataTest::subsection_numbers_are_never_reused()
{
    Workspace w;
    // numSSI is left out so that the database assigns it.
    Query insert(w.db(), "INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('X', 2024, 1, 1, ?)");
    insert.bind("a").exec();
    insert.bind("b").exec();
    const int last = insert.last_insert_id().toInt();
    // Deletes the highest number on purpose. By default SQLite assigns the largest existing key
    // plus one, which would hand this number out again.
    w.db().exec("DELETE FROM SSI WHERE numSSI = ?", {last});
    insert.bind("c").exec();
    QVERIFY(insert.last_insert_id().toInt() > last);
    QCOMPARE(w.restart(), StartupResult::NotConfigured);
    Query again(w.db(), "INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES ('X', 2024, 1, 1, 'd')");
    again.exec();
    // The counter must be kept in the file, not in memory. If b got 2, then c got 3 and, after the
    // restart, d must get 4, which is last + 2.
    QCOMPARE(again.last_insert_id().toInt(), last + 2);
}

void DataTest::start_up_only_reads_beside_another_program_data()
{
    QTest::addColumn<QString>("begin");
    QTest::newRow("reading") << "BEGIN";
    QTest::newRow("about to write") << "BEGIN IMMEDIATE";
}

// A start that finds nothing to upgrade or repair takes no write lock, so another program's
// open transaction does not stop it.
void DataTest::start_up_only_reads_beside_another_program()
{
    QFETCH(QString, begin);
    Workspace w;
    w.configure();
    QCOMPARE(w.restart(), StartupResult::Ready);
    Database other;
    QVERIFY(!other.open(w.db().path()));
    other.exec(begin);
    // A plain BEGIN takes no lock until a statement runs, so this read is what makes the first
    // case hold a read lock. BEGIN IMMEDIATE already holds the write lock, under which others can
    // still read.
    QCOMPARE(other.scalar("SELECT count(*) FROM config").toInt(), 1);
    // Forgets earlier messages, so that whatever is shown afterwards comes from the restart beside
    // the open transaction.
    w.ui.clear();
    QCOMPARE(w.restart(), StartupResult::Ready);
    QVERIFY2(w.ui.shown().isEmpty(), qPrintable(w.ui.texts().join(" | ")));
    QCOMPARE(w.state.finess_courant, QString("750000001"));
    other.exec("ROLLBACK");
}

void DataTest::values_another_program_leaves_empty_are_repaired_data()
{
    QTest::addColumn<bool>("drop_index");
    QTest::newRow("rows written by another program") << false;
    QTest::newRow("and the index of rows to repair dropped") << true;
}

// The start's check for values to repair is cheap, yet sees the rows that another program
// wrote with the repaired columns empty.
void DataTest::values_another_program_leaves_empty_are_repaired()
{
    QFETCH(bool, drop_index);
    Workspace w;
    w.configure();
    {
        Database other;
        QVERIFY(!other.open(w.db().path()));
        // The repair must give the same values whether or not the index is there to find the rows.
        if (drop_index)
            other.exec("DROP INDEX ix_charge_unrepaired");
        // The four repaired columns are not named, so they start as NULL. The number 9999 serves
        // only to find this row again below.
        other.exec("INSERT INTO charge (finess, annee, numSI, numSSI, persmed, med_ded_mad, med_suppl_mad, "
                   "reconst_hono, persnonmed, nmed_ded_mad, nmed_suppl_mad) "
                   "VALUES ('750000001', 2024, 1, 9999, 1000, 200, 50, 30, 500, 40, 10)");
        other.exec("UPDATE recollement SET autres_dep = NULL");
    }
    QCOMPARE(w.restart(), StartupResult::Ready);
    Query q(w.db(), "SELECT recsubs_pmed, recsubs_pnmed, persmed_b, persnonmed_b FROM charge WHERE numSSI = 9999");
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 0.0);
    QCOMPARE(q.value(1).toDouble(), 0.0);
    QCOMPARE(q.value(2).toDouble(), 1000.0 + 200 - 50 - 30);
    QCOMPARE(q.value(3).toDouble(), 500.0 + 40 - 10);
    // Still one row: the empty value was filled in place, not by adding a second row.
    QCOMPARE(w.count("recollement"), 1);
    QCOMPARE(w.count("recollement WHERE autres_dep IS NULL"), 0);
    QVERIFY(schema_is_current(w.db()));
}

// The cells are written through SQLite's own interface on Qt's connection: inside the
// transaction of the action, so that they go with its rollback.
void DataTest::bulk_statement_writes_in_the_callers_transaction()
{
    Workspace w;
#ifdef Q_OS_LINUX
    // Without a native handle the statement falls back on Qt SQL and this test would pass without
    // touching SQLite's own interface. On Linux the handle is therefore required.
    QVERIFY2(w.db().native_handle(), "Qt's SQLite driver does not share this program's SQLite library");
#endif
    {
        // Declared before the statement, so it is destroyed after it: the statement is finished
        // with when the rollback comes.
        Transaction tx(w.db());
        BulkStatement insert(w.db(), "INSERT INTO config (finess, annee, libelle) VALUES (?, ?, ?)");
        // Positions count from 0, unlike in SQLite's own interface. This value is bound once and
        // must stay in place for all six rows, while the other two are bound anew each time.
        insert.bind(0, QString("750000001"));
        // The null string in the middle must be stored as empty text, not as NULL.
        const QStringList labels{"Centre l'Espérance", QString(), "Hôpital \"Saint\" Jean"};
        for (int i = 0; i < labels.size(); ++i) {
            insert.bind(1, 2024 + i);
            insert.bind(2, labels.at(i));
            insert.exec();
        }
        // The same texts as UTF-8 bytes, whose buffer is spoilt once bound.
        for (int i = 0; i < labels.size(); ++i) {
            QByteArray bytes = labels.at(i).toUtf8();
            insert.bind(1, 2030 + i);
            insert.bind_utf8(2, bytes);
            // If the statement still depended on the caller's buffer, the row would now receive a
            // run of x instead of the label.
            bytes.fill('x');
            insert.exec();
        }
        // Joining NULL with || gives NULL, and group_concat skips it, so a label stored as NULL
        // would make its whole entry, such as "2025:", disappear.
        QCOMPARE(
            w.scalar("SELECT group_concat(annee || ':' || libelle, '|') FROM config WHERE finess = '750000001'").toString(),
            QString("2024:Centre l'Espérance|2025:|2026:Hôpital \"Saint\" Jean|"
                    "2030:Centre l'Espérance|2031:|2032:Hôpital \"Saint\" Jean"));
        QCOMPARE(w.count("config WHERE libelle IS NULL"), 0);
    }
    QCOMPARE(w.count("config"), 0);
    QCOMPARE(w.db().transaction_depth(), 0);
}

void DataTest::bulk_statement_reads_values_as_qt_sql_data()
{
    QTest::addColumn<QString>("stored");
    QTest::newRow("integer") << "-42";
    // This is 2^53 + 1, which a double cannot hold: it would come back as 9007199254740992. The
    // value must therefore be read as a 64-bit integer.
    QTest::newRow("large integer") << "9007199254740993";
    QTest::newRow("real") << "2.5";
    QTest::newRow("text with apostrophe") << "'Nature de l''UO'";
    QTest::newRow("accented text") << "'Médico-technique n°3'";
    QTest::newRow("empty text") << "''";
    QTest::newRow("number as text") << "'1234,5'";
    QTest::newRow("missing") << "NULL";
    // The zero byte at the front shows whether the blob is read by its length or cut off as a C
    // string.
    QTest::newRow("blob") << "x'00ff41'";
}

void DataTest::bulk_statement_reads_values_as_qt_sql()
{
    QFETCH(QString, stored);
    Workspace w;
    // The column has no declared type, so SQLite converts nothing and each value keeps the type it
    // was written with.
    w.db().exec("CREATE TABLE t (v)");
    // The value goes in as an SQL literal, not a bound one, so that neither of the two readers
    // compared below has had a part in storing it.
    w.db().exec("INSERT INTO t (v) VALUES (" + stored + ")");
    Query qt(w.db(), "SELECT v FROM t WHERE rowid = ?");
    qt.bind(1).exec();
    QVERIFY(qt.next());
    const QVariant expected = qt.value(0);
    BulkStatement bulk(w.db(), "SELECT v FROM t WHERE rowid = ?");
    bulk.bind(0, 1);
    // After next() has returned false the statement must be ready to run again with the value
    // still bound, so the second round binds nothing.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(bulk.next());
        const QVariant value = bulk.value(0);
        QCOMPARE(value.isNull(), expected.isNull());
        QCOMPARE(value.toString(), expected.toString());
        QCOMPARE(value.toByteArray(), expected.toByteArray());
        QCOMPARE(value.toDouble(), expected.toDouble());
        QCOMPARE(value.toLongLong(), expected.toLongLong());
        QCOMPARE(bulk.integer(0), expected.toInt());
        QVERIFY(!bulk.next());
    }
}

// Selects which of the bind methods a row exercises.
enum class Bound { Real, Utf8, Null };
// Makes the enum known to Qt's type system, so that it can serve as a column of the test table.
Q_DECLARE_METATYPE(Bound)

void DataTest::bulk_statement_binds_as_qt_sql_data()
{
    QTest::addColumn<Bound>("kind");
    QTest::addColumn<QVariant>("given"); // a double, or the UTF-8 bytes as a QByteArray
    QTest::addColumn<QVariant>("qt");    // the same value as Qt SQL is given it
    QTest::addColumn<QString>("stored");
    // The fraction .125 is an eighth, which binary stores exactly, so the text SQLite prints for
    // it has no rounding in it.
    QTest::newRow("real") << Bound::Real << QVariant(-1234.125) << QVariant(-1234.125) << "real:-1234.125";
    // Must stay a real: stored as an integer it would print as "integer:3".
    QTest::newRow("whole real") << Bound::Real << QVariant(3.0) << QVariant(3.0) << "real:3.0";
    const QString accented("Médico-technique « n°3 »");
    QTest::newRow("accented text") << Bound::Utf8 << QVariant(accented.toUtf8()) << QVariant(accented)
                                   << "text:'" + accented + "'";
    QTest::newRow("empty text") << Bound::Utf8 << QVariant(QByteArray("")) << QVariant(QString("")) << "text:''";
    QTest::newRow("null text, as the empty text")
        << Bound::Utf8 << QVariant(QByteArray()) << QVariant(QString("")) << "text:''";
    QTest::newRow("missing") << Bound::Null << QVariant() << QVariant() << "null:NULL";
}

// Reals, UTF-8 texts and missing values bound on SQLite's handle are stored as Qt SQL stores
// the same values (which the statement binds when it has no handle).
void DataTest::bulk_statement_binds_as_qt_sql()
{
    QFETCH(Bound, kind);
    QFETCH(QVariant, given);
    QFETCH(QVariant, qt);
    QFETCH(QString, stored);
    Workspace w;
    w.db().exec("CREATE TABLE t (v)");
    // The first row is written by Qt SQL, the second by the bulk statement.
    w.db().exec("INSERT INTO t (v) VALUES (?)", {qt});
    BulkStatement bulk(w.db(), "INSERT INTO t (v) VALUES (?)");
    // Kept in a variable because the view passed to bind_utf8 only points at these bytes.
    const QByteArray utf8 = given.toByteArray();
    switch (kind) {
    case Bound::Real: bulk.bind_real(0, given.toDouble()); break;
    case Bound::Utf8: bulk.bind_utf8(0, utf8.isNull() ? QByteArrayView() : QByteArrayView(utf8)); break;
    case Bound::Null: bulk.bind_null(0); break;
    }
    bulk.exec();
    // typeof shows the storage type and quote the exact value, so equal looks cannot hide a
    // different type. For the whole real the result must be "real:3.0 | real:3.0".
    QCOMPARE(w.scalar("SELECT group_concat(typeof(v) || ':' || quote(v), ' | ') FROM t").toString(),
             stored + " | " + stored);
}

void DataTest::bulk_statement_failures_are_errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("engine_text");
    QTest::newRow("unknown table") << "INSERT INTO nowhere VALUES (?)"
                                   << "nowhere";
    // The first statement would be valid alone, so the refusal must come before it runs; the check
    // on SSI after the loop shows that the second did not run either.
    QTest::newRow("several statements") << "DELETE FROM config WHERE rowid = ?; DROP TABLE SSI"
                                        << "une seule est acceptée";
    // The test binds 1, a number the reference data already uses, so this text prepares well and
    // fails only when it runs.
    QTest::newRow("constraint") << "INSERT INTO SI (numSI, libelle) VALUES (?, 'x')"
                                << "UNIQUE";
}

// A failure is thrown with the engine's text and the statement, whether preparing or running
// it failed, and changes nothing.
void DataTest::bulk_statement_failures_are_errors()
{
    QFETCH(QString, sql);
    QFETCH(QString, engine_text);
    Workspace w;
    // Done twice on the same connection: a failure must leave nothing behind that changes how the
    // next attempt fails.
    for (int run = 0; run < 2; ++run) {
        try {
            // Construction, binding and running share one try block, so the test accepts the error
            // from whichever of them meets it first.
            BulkStatement statement(w.db(), sql);
            statement.bind(0, 1);
            statement.exec();
            QFAIL("the statement must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.engine_text().contains(engine_text), qPrintable(e.engine_text()));
            QCOMPARE(e.statement(), sql);
        }
    }
    QVERIFY(table_exists(w.db(), "SSI"));
    QCOMPARE(w.count("SI"), 6);
}

// Runs without a graphical application, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(DataTest)
#include "tst_database.moc"
