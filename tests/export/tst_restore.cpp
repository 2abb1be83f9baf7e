// Restoring an exported archive or a backup, and the automatic backups: what comes back,
// what is refused with the database left as it was, and what the rotation keeps.

#include "core/backups.h"
#include "core/db_action.h"
#include "core/startup.h"
#include "core/zip_reader.h"
#include "data/schema.h"
#include "export/export.h"
#include "export/restore.h"
#include "export/zip_writer.h"
#include "support/cli_runner.h"
#include "support/small_filesystem.h"
#include "support/workspace.h"
#include "zip_tools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

using namespace tolka;

namespace {

// Name a restore gives its working copy, beside the database in the working folder. After a
// success, a refusal, a No or a busy database the tests check that no such file remains; one
// start-up case plants an old one.
const QString staged_name = QStringLiteral(".vaviveruv2.restauration.mdb");

// Every row of every table, as sorted text: two databases with the same rows give the same list.
QStringList all_rows(Database& db)
{
    QStringList rows;
    QSqlQuery tables(db.handle());
    // Only rows are read, so an index, a trigger or a view makes no difference to the list. A
    // table without rows adds nothing to it either.
    tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery q(db.handle());
        q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        while (q.next()) {
            // The table's name opens the line, so the same values in two tables stay two different
            // rows.
            QStringList values{table};
            // The type goes in with the value: an integer 1 that came back as the text "1" would
            // otherwise look unchanged.
            for (int i = 0; i < q.record().count(); ++i)
                values << QString::fromLatin1(q.value(i).typeName()) + QLatin1Char(':') + q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    // SELECT without ORDER BY promises no order, and a restored file may store its rows
    // differently, so the lines are sorted before they are compared.
    rows.sort();
    return rows;
}

// Reads a database file through a connection of its own, gone on return. A file that does not open
// gives one line saying so, which makes the comparison fail with a readable text instead of
// passing for an empty database.
QStringList rows_of_file(const QString& path)
{
    Database db;
    // open() returns the problem, if there is one: a value here means failure.
    if (db.open(path))
        return {QStringLiteral("cannot open ") + path};
    return all_rows(db);
}

// A configured year with a few amounts, so that the rows compared are not only defaults.
void fill(test::Workspace& ws)
{
    // The apostrophe is deliberate test data: this name must come back intact through the export,
    // the restore and the reloaded state.
    ws.configure(QStringLiteral("750000001"), 2024, QStringLiteral("CH d'Aix"));
    // A fractional amount and an accented word, put on the lowest sub-section, whereas spoil()
    // deletes the highest.
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe2 = 1234.5, UO = ? WHERE numSSI = "
                                "(SELECT min(numSSI) FROM SSI)"),
                 {QStringLiteral("Journées")});
    ws.db().exec(QStringLiteral("UPDATE recollement SET compte603 = 99.25"));
}

// What a bad day does after the export: a sub-section deleted, the name changed.
void spoil(test::Workspace& ws)
{
    // The charges go first because both statements look up max(numSSI) in SSI. With SSI emptied of
    // that row first, the subquery would give the next lower number and the charges of the wrong
    // sub-section would be deleted.
    ws.db().exec(QStringLiteral("DELETE FROM charge WHERE numSSI = (SELECT max(numSSI) FROM SSI)"));
    ws.db().exec(QStringLiteral("DELETE FROM SSI WHERE numSSI = (SELECT max(numSSI) FROM SSI)"));
    ws.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("Mauvais nom")});
}

// Exports the open database and returns the paths written, in volume order: the second is at index
// 1, and the last is the one handed to a restore. A volume_size of 0 gives a single archive.
QStringList export_to(test::Workspace& ws, const QString& zip, quint64 volume_size)
{
    ExportRequest request;
    request.destination = zip;
    request.volume_size = volume_size;
    const ExportResult result = export_database(ws.state, ws.ui, request);
    // The export's own messages are dropped, since callers go on to count what the restore shows.
    ws.ui.clear();
    return result.written;
}

// An archive of `source` under `entry`, as the export would write it.
QString archive_of(test::Workspace& ws, const QString& source, const QString& entry)
{
    // A separate interface takes whatever the archiving says, so that ws.ui holds nothing but the
    // messages of the restore under test.
    ScriptedUi quiet;
    const QString zip = ws.path(QStringLiteral("autre.zip"));
    ExportRequest request;
    request.destination = zip;
    archive_file(quiet, source, entry, QDateTime::currentDateTime(), request);
    return zip;
}

// A copy of the workspace's database changed by `statements`, archived as the export would.
QString archived_copy(test::Workspace& ws, const QStringList& statements)
{
    // Returns an empty path when the copy cannot be opened. The workspace's own database is only
    // read, so a test can still compare it byte for byte afterwards.
    const QString copy = ws.path(QStringLiteral("copie.mdb"));
    // QFile::copy refuses to overwrite, so a copy left by an earlier call has to go first.
    QFile::remove(copy);
    QFile::copy(ws.state.chemin_base, copy);
    {
        // The inner block ends the connection before the file is archived, so that the archive is
        // made from a file nobody is still changing.
        Database db;
        if (db.open(copy))
            return {};
        for (const QString& statement : statements)
            db.exec(statement);
    }
    return archive_of(ws, copy, QStringLiteral("vaviveruv2.mdb"));
}

// Changes one byte in place and keeps the file's length. It is a void function because QVERIFY
// returns without a value, which the lambdas that return a path could not do; a failed check here
// ends only this helper, not its caller.
void flip_byte(const QString& path, qint64 at)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    char c = 0;
    QVERIFY(f.getChar(&c));
    // getChar moved the position one byte on, so it is set back before writing.
    QVERIFY(f.seek(at));
    // XOR with a non-zero value changes the byte whatever it was: 0x00 becomes 0x5A and 0x5A
    // becomes 0x00.
    QVERIFY(f.putChar(char(c ^ 0x5A)));
}

// A filled year exported as one archive, then spoiled; returns the archive.
QString exported_then_spoiled(test::Workspace& ws)
{
    // The order matters: the archive has to be made from the good data before that data is
    // spoiled.
    fill(ws);
    const QString zip = ws.path(QStringLiteral("basetolka.zip"));
    export_to(ws, zip, 0);
    spoil(ws);
    return zip;
}

// Runs a restore with the answer to its question queued beforehand, since the question is put
// inside restore_database. `now` can be fixed by tests that check the dates of backups. With Yes
// queued, a single message shown at the end of a refusal means that the question was not reached.
RestoreResult restore(test::Workspace& ws, const QString& source, Answer answer = Answer::Yes,
                      const QDateTime& now = QDateTime::currentDateTime())
{
    ws.ui.script({answer});
    return restore_database(ws.state, ws.ui, RestoreRequest{source, now, {}});
}

} // namespace

// Qt Test calls these slots in the order declared, and a slot ending in _data supplies the rows
// for the slot of the same name. Each test builds its own Workspace, so none depends on what
// another left behind.
class RestoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void export_then_restore_gives_back_every_row_data();
    void export_then_restore_gives_back_every_row();
    void refused_sources_change_nothing_data();
    void refused_sources_change_nothing();
    void an_older_tolka_database_is_restored_and_upgraded();
    void an_entry_stops_at_its_declared_size();
    void a_full_disk_is_said();
    void no_to_the_question_changes_nothing();
    void a_restore_waits_for_no_other_program();
    void a_window_whose_database_was_replaced_reopens_it();
    void a_backup_restores_and_the_database_it_replaced_is_kept();
    void rotation_keeps_what_it_must();
    void rotation_when_the_clock_moves_data();
    void rotation_when_the_clock_moves();
    void daily_backup_once_a_day_and_a_failure_reported_once();
    void leftovers_of_an_interrupted_run_are_removed_at_start_data();
    void leftovers_of_an_interrupted_run_are_removed_at_start();
    void killed_restore_leaves_the_old_or_the_restored_database();
    void cli_restore_and_backups();
};

// Two ways through the same test: one archive, and a set cut at the smallest volume size allowed.
// The second row also grows the database, so that there is enough to fill several volumes.
void RestoreTest::export_then_restore_gives_back_every_row_data()
{
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<int>("grown");
    QTest::newRow("single archive") << quint64(0) << 0;
    QTest::newRow("split set") << zip::min_volume_size << 300000;
}

void RestoreTest::export_then_restore_gives_back_every_row()
{
    QFETCH(quint64, volume_size);
    QFETCH(int, grown);
    test::Workspace ws;
    fill(ws);
    if (grown)
        test::grow(ws, grown);
    // Taken after the database has grown, so that the added rows are part of what must come back.
    const QStringList before = all_rows(ws.db());
    const QString zip = ws.path(QStringLiteral("export/basetolka.zip"));
    QDir().mkpath(ws.path(QStringLiteral("export")));
    const QStringList written = export_to(ws, zip, volume_size);
    QVERIFY(!written.isEmpty());
    // Three volumes or more give the set at least one that is neither the first nor the last.
    if (volume_size)
        QVERIFY(written.size() >= 3);

    spoil(ws);
    const QStringList spoiled = all_rows(ws.db());
    // Guards the test itself: had spoil() changed nothing, the comparison after the restore would
    // prove nothing.
    QVERIFY(spoiled != before);

    const RestoreResult result = restore(ws, zip);
    QCOMPARE(int(result.status), int(RestoreStatus::Restored));
    // Read through the workspace's own connection, without a restart: the running program has to
    // see the restored rows at once.
    QCOMPARE(all_rows(ws.db()), before);
    // The name and number held in memory must follow the database too, not only its rows.
    QCOMPARE(ws.state.libelle_etab, QStringLiteral("CH d'Aix"));
    QCOMPARE(ws.state.finess_courant, QStringLiteral("750000001"));
    // The first message is the question and the last the result. The text is compared up to the
    // date, which depends on when the test runs.
    QVERIFY(ws.ui.shown().first().text.startsWith(QStringLiteral("Remplacer la base actuelle par la sauvegarde du ")));
    QCOMPARE(ws.ui.last_text(), QStringLiteral("Restauration réalisée avec succès"));
    // The database that was replaced is the backup made first.
    QCOMPARE(rows_of_file(result.backup), spoiled);
    // The working copy must be gone once the database is in place.
    QVERIFY(!QFileInfo::exists(ws.path(staged_name)));
    // And it is what a new start opens.
    QCOMPARE(ws.restart(), StartupResult::Ready);
    QCOMPARE(all_rows(ws.db()), before);
}

void RestoreTest::refused_sources_change_nothing_data()
{
    // Each case damages or replaces the archive of the workspace; returns the path to restore.
    using Damage = std::function<QString(test::Workspace&, const QStringList& volumes)>;
    // A row holds the volume size, the code that does the damage, and a piece of the refusal
    // expected. A %1 in that piece stands for the path of the second volume, which is not known
    // until the test has exported.
    QTest::addColumn<quint64>("volume_size");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");

    // The last volume, which is the path given, is still there; the gap shows when the rest of the
    // set is looked for, and the message has to name the absent volume.
    QTest::newRow("missing volume") << zip::min_volume_size << Damage([](test::Workspace&, const QStringList& v) {
        QFile::remove(v.at(1));
        return v.last();
    }) << QStringLiteral("le volume %1 est introuvable");
    // The volume keeps its name and its size, so only a check of the content can tell that it
    // changed.
    QTest::newRow("corrupted volume") << zip::min_volume_size << Damage([](test::Workspace&, const QStringList& v) {
        flip_byte(v.at(1), 30000);
        return v.last();
    }) << QStringLiteral("l'archive est endommagée");
    // Here the path handed to the restore is itself the one that no longer exists.
    QTest::newRow("missing last volume") << zip::min_volume_size << Damage([](test::Workspace&, const QStringList& v) {
        QFile::remove(v.last());
        return v.last();
    }) << QStringLiteral("est introuvable");
    // A ZIP file keeps its directory at the end, so half a file has lost the part a reader looks
    // for first.
    QTest::newRow("truncated archive") << quint64(0) << Damage([](test::Workspace&, const QStringList& v) {
        QFile f(v.last());
        f.resize(f.size() / 2);
        return v.last();
    }) << QStringLiteral("n'est pas une archive ZIP ou elle est incomplète");
    QTest::newRow("not an archive") << quint64(0) << Damage([](test::Workspace& ws, const QStringList&) {
        const QString path = ws.path(QStringLiteral("texte.zip"));
        // The QFile is destroyed as the lambda returns, which flushes and closes the file before
        // the restore reads it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("Ceci n'est pas une archive.\n");
        return path;
    }) << QStringLiteral("n'est pas une archive ZIP");
    // A sound archive whose only entry has another name: the refusal concerns what it holds, not
    // its condition.
    QTest::newRow("archive of something else") << quint64(0) << Damage([](test::Workspace& ws, const QStringList&) {
        const QString notes = ws.path(QStringLiteral("notes.txt"));
        QFile f(notes);
        f.open(QIODevice::WriteOnly);
        f.write("notes");
        // Closed by hand because the file is archived while `f` still exists; without this the
        // text could still be in its buffer and the archive would hold an empty file.
        f.close();
        return archive_of(ws, notes, QStringLiteral("notes.txt"));
    }) << QStringLiteral("l'archive ne contient pas de base Tolka (vaviveruv2.mdb)");
    // The entry has the expected name and is a real SQLite database, so it passes as far as the
    // look at its tables.
    QTest::newRow("database of another program") << quint64(0) << Damage([](test::Workspace& ws, const QStringList&) {
        const QString other = ws.path(QStringLiteral("autre.sqlite"));
        {
            Database db;
            db.open(other);
            db.exec(QStringLiteral("CREATE TABLE clients (nom TEXT)"));
        }
        return archive_of(ws, other, QStringLiteral("vaviveruv2.mdb"));
    }) << QStringLiteral("le contenu n'est pas une base de données Tolka (table SI absente)");
    QTest::newRow("damaged database") << quint64(0) << Damage([](test::Workspace& ws, const QStringList&) {
        const QString bad = ws.path(QStringLiteral("abime.mdb"));
        QFile::copy(ws.state.chemin_base, bad);
        QFile f(bad);
        f.open(QIODevice::ReadWrite);
        // Overwrites bytes 4096 to 12287 and leaves the first 4096 alone. The SQLite header lies
        // in the first 100 bytes, so the file still presents itself as a database and the damage
        // is further in.
        f.seek(4096);
        f.write(QByteArray(8192, '\x55'));
        f.close();
        return archive_of(ws, bad, QStringLiteral("vaviveruv2.mdb"));
    }) << QStringLiteral("la base de la sauvegarde");

    // Databases that are SQLite and hold our tables, and something else besides.
    using Statements = QStringList;
    // Builds a damage that archives a copy altered by the given SQL. The statements are captured
    // by value because the lambda runs in the test function, after this one has returned.
    const auto changed = [](const Statements& statements) {
        return Damage([statements](test::Workspace& ws, const QStringList&) { return archived_copy(ws, statements); });
    };
    // A trigger travels inside the file and would act later, during ordinary use: with this one,
    // inserting sub-section 12 would delete the charges of every sub-section other than 12.
    QTest::newRow("a trigger of its own") << quint64(0)
                                          << changed({QStringLiteral("CREATE TRIGGER purge AFTER INSERT ON SSI BEGIN "
                                                                     "DELETE FROM charge WHERE numSSI <> NEW.numSSI; END")})
                                          << QStringLiteral("le déclencheur « purge », qui n'appartient pas à Tolka");
    // The version is the only thing changed, so the refusal comes from the number alone, with
    // tables that are otherwise as they should be.
    QTest::newRow("a newer version") << quint64(0) << changed({QStringLiteral("PRAGMA user_version = 999")})
                                     << QStringLiteral("Restauration impossible : Cette sauvegarde a été faite par une "
                                                       "version plus récente de Tolka.");
    QTest::newRow("a table of its own") << quint64(0) << changed({QStringLiteral("CREATE TABLE notes (texte TEXT)")})
                                        << QStringLiteral("la table « notes »");
    QTest::newRow("a view") << quint64(0) << changed({QStringLiteral("CREATE VIEW v AS SELECT * FROM SSI")})
                            << QStringLiteral("la vue « v »");
    QTest::newRow("an index of its own") << quint64(0) << changed({QStringLiteral("CREATE INDEX ix_autre ON SSI (libelle)")})
                                         << QStringLiteral("l'index « ix_autre »");
    // The table's name is one of ours but its definition is not, so comparing names would not be
    // enough.
    QTest::newRow("a column of its own") << quint64(0) << changed({QStringLiteral("ALTER TABLE SSI ADD COLUMN note TEXT")})
                                         << QStringLiteral("une définition de la table « SSI »");
    // A constraint that silently deletes the rows an insertion meets.
    // A few kilobytes that inflate a thousandfold: refused before anything is written.
    QTest::newRow("an archive that inflates a thousandfold")
        << quint64(0) << Damage([](test::Workspace& ws, const QStringList&) {
               const QString zeros = ws.path(QStringLiteral("zeros.bin"));
               QFile f(zeros);
               f.open(QIODevice::WriteOnly);
               // 20 MiB is 20 971 520 bytes; at about a thousand to one that leaves some 20 kB of
               // archive. The entry has the expected name, and the refusal quotes the size the
               // archive declares.
               f.write(QByteArray(20 * 1024 * 1024, '\0'));
               f.close();
               return archive_of(ws, zeros, QStringLiteral("vaviveruv2.mdb"));
           })
        << QStringLiteral("l'archive déclare une base de ");
    QTest::newRow("a constraint of its own")
        << quint64(0)
        << changed({QStringLiteral("DROP TABLE effmed"),
                    QStringLiteral("CREATE TABLE effmed (finess TEXT, annee INTEGER, numSSI INTEGER, ph REAL, internes "
                                   "REAL, assist REAL, nbvac REAL, HospitaloU REAL, UNIQUE (finess) ON CONFLICT REPLACE)")})
        << QStringLiteral("une définition de la table « effmed »");
}

void RestoreTest::refused_sources_change_nothing()
{
    using Damage = std::function<QString(test::Workspace&, const QStringList& volumes)>;
    // QFETCH needs the same type as the column was declared with, and the alias is local to each
    // function, hence its second declaration here.
    QFETCH(quint64, volume_size);
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    test::Workspace ws;
    fill(ws);
    // Enough data for the split cases to have a second volume, and for that volume to reach the
    // byte that gets flipped.
    test::grow(ws, 200000);
    const QString zip = ws.path(QStringLiteral("export/basetolka.zip"));
    QDir().mkpath(ws.path(QStringLiteral("export")));
    const QStringList volumes = export_to(ws, zip, volume_size);
    QVERIFY(!volumes.isEmpty());
    spoil(ws);
    const QStringList before = all_rows(ws.db());
    // The bytes are kept as well as the rows: a file rewritten with equal content would pass the
    // first comparison and could still fail this one.
    const QByteArray file_before = test::file_bytes(ws.state.chemin_base);
    // Counted before the attempt, because a refused source must not cause a backup either.
    const int backups = list_backups(ws.dir()).size();

    // Runs after the reference copies are taken, so a damage that touched the workspace's own
    // database by mistake would be noticed.
    const QString source = damage(ws, volumes);
    const RestoreResult result = restore(ws, source);
    QCOMPARE(int(result.status), int(RestoreStatus::Refused));
    // One message, the refusal. Yes was queued, so a question asked before it would have made two.
    QCOMPARE(ws.ui.shown().size(), 1);
    const QString text = ws.ui.shown().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Restauration impossible : ")), qPrintable(text));
    // The path is put in only where the reason has a place for it, and written with the platform's
    // separators, as the message shows it.
    const QString expected = reason.contains(QLatin1String("%1")) ? reason.arg(QDir::toNativeSeparators(volumes.value(1)))
                                                                  : reason;
    QVERIFY2(text.contains(expected), qPrintable(text));
    QCOMPARE(ws.ui.shown().first().icon, Icon::Critical);
    QCOMPARE(all_rows(ws.db()), before);
    QCOMPARE(test::file_bytes(ws.state.chemin_base), file_before);
    QCOMPARE(list_backups(ws.dir()).size(), backups);
    QVERIFY(!QFileInfo::exists(ws.path(staged_name)));
}

void RestoreTest::an_older_tolka_database_is_restored_and_upgraded()
{
    test::Workspace ws;
    fill(ws);
    // As an older version left it: no per-year indexes, no autres_dep column, version 0.
    const QString zip = archived_copy(
        ws, {QStringLiteral("DROP INDEX ix_ssi_year"), QStringLiteral("DROP INDEX ix_charge_unrepaired"),
             QStringLiteral("ALTER TABLE recollement DROP COLUMN autres_dep"), QStringLiteral("PRAGMA user_version = 0")});
    // An empty path would mean that the copy could not be opened, and the restore would then be
    // refused for an unrelated reason.
    QVERIFY(!zip.isEmpty());
    const RestoreResult result = restore(ws, zip);
    // On failure the messages shown are printed, since the status alone would not tell why the
    // restore stopped.
    QVERIFY2(result.status == RestoreStatus::Restored, qPrintable(ws.ui.texts().join(QStringLiteral(" | "))));
    // Asked of the live connection: the upgrade is part of the restore and does not wait for the
    // next start.
    QVERIFY(table_columns(ws.db(), QStringLiteral("recollement")).contains(QStringLiteral("autres_dep")));
    QVERIFY(schema_is_current(ws.db()));
    QCOMPARE(ws.state.libelle_etab, QStringLiteral("CH d'Aix"));
}

void RestoreTest::an_entry_stops_at_its_declared_size()
{
    test::Workspace ws;
    const QString zeros = ws.path(QStringLiteral("zeros.bin"));
    {
        QFile f(zeros);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The data really is 1 048 576 bytes long, about ten times what the headers will be made
        // to declare.
        f.write(QByteArray(1024 * 1024, '\0'));
    }
    const QString zip = archive_of(ws, zeros, QStringLiteral("vaviveruv2.mdb"));
    // The entry now says it holds 100 000 bytes, in its local and its central header.
    constexpr quint32 declared = 100000;
    {
        QFile f(zip);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Searched from the end, because the directory follows the data and the compressed bytes
        // could contain the same four by chance. There is one entry, so the last match is its
        // header.
        const qsizetype central = bytes.lastIndexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(central > 0);
        // The uncompressed size is at offset 22 of a local header and 24 of a central one. It is
        // stored lowest byte first: 100 000 is 0x000186A0, written A0 86 01 00. Both places are
        // changed so that the two headers agree with each other.
        for (const qsizetype at : {qsizetype(22), central + 24})
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char((declared >> (8 * i)) & 0xFF);
        QVERIFY(f.seek(0));
        // Only bytes within the file were replaced, so writing it back from the start leaves its
        // length as it was.
        QCOMPARE(f.write(bytes), bytes.size());
    }
    zip::ArchiveReader reader(zip);
    // Opening succeeds because the headers are consistent; the false size comes out only when the
    // entry is inflated.
    QCOMPARE(int(reader.open()), int(zip::ReadFailure::None));
    QCOMPARE(reader.entries().first().size, quint64(declared));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QCOMPARE(int(reader.extract(reader.entries().first(), out)), int(zip::ReadFailure::Damaged));
    // The limit matters as much as the error: reporting the damage after writing the whole
    // megabyte would still let an archive fill the disk.
    QVERIFY2(out.size() <= qint64(declared), qPrintable(QString::number(out.size())));
}

// A working folder on a small filesystem of its own, too small for the archive's database.
void RestoreTest::a_full_disk_is_said()
{
    test::SmallFilesystem medium(3 * 1024);
    TOLKA_REQUIRE_MOUNTED(medium);
    // The source workspace is not on the small medium, so the export has the room it needs and
    // only the restore runs short.
    test::Workspace source;
    fill(source);
    test::grow(source, 4000000);
    const QString zip = source.path(QStringLiteral("basetolka.zip"));
    QVERIFY(!export_to(source, zip, 0).isEmpty());
    {
        test::Workspace ws(medium.path());
        ws.configure();
        const QStringList before = all_rows(ws.db());
        // Configuring may have shown messages; they are cleared so that the count below covers the
        // restore alone.
        ws.ui.clear();
        QCOMPARE(int(restore(ws, zip).status), int(RestoreStatus::Refused));
        QCOMPARE(ws.ui.shown().size(), 1);
        QVERIFY2(ws.ui.last_text().contains(QStringLiteral("est plein")), qPrintable(ws.ui.last_text()));
        QCOMPARE(all_rows(ws.db()), before);
        // A partial copy left here would keep occupying the disk that is already full.
        QVERIFY(!QFileInfo::exists(ws.path(staged_name)));
    }
}

void RestoreTest::no_to_the_question_changes_nothing()
{
    test::Workspace ws;
    const QString zip = exported_then_spoiled(ws);
    const QStringList before = all_rows(ws.db());
    const int backups = list_backups(ws.dir()).size();
    // Declined is a status of its own, apart from a source that was refused and a restore that
    // failed.
    QCOMPARE(int(restore(ws, zip, Answer::No).status), int(RestoreStatus::Declined));
    QCOMPARE(all_rows(ws.db()), before);
    // The backup belongs to the replacement, so answering No must not leave one.
    QCOMPARE(list_backups(ws.dir()).size(), backups);
    QVERIFY(!QFileInfo::exists(ws.path(staged_name)));
    // The question asked, with the archive's date; nothing else shown.
    QCOMPARE(ws.ui.shown().size(), 1);
    QVERIFY(ws.ui.shown().first().question);
    // Replacing the database is not what Enter alone does.
    QCOMPARE(ws.ui.shown().first().default_button, Answer::No);
    QVERIFY(ws.ui.shown().first().text.endsWith(QStringLiteral(" ? La base actuelle sera conservée dans les sauvegardes.")));
}

void RestoreTest::a_restore_waits_for_no_other_program()
{
    test::Workspace ws;
    const QString zip = exported_then_spoiled(ws);
    const QByteArray file_before = test::file_bytes(ws.state.chemin_base);
    const int backups = list_backups(ws.dir()).size();

    // Another program is writing: its transaction is open, not yet committed.
    Database other;
    // A second connection to the same file plays the other program.
    QVERIFY(!other.open(ws.state.chemin_base));
    {
        // The transaction has to stay open through both attempts below, the one in this process
        // and the one by the command-line tool; it is committed only after them.
        Transaction tx(other);
        other.exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("écrit ailleurs")});

        const RestoreResult result = restore(ws, zip);
        // Failed rather than Refused: nothing is wrong with the archive, it is the current
        // database that cannot be replaced now.
        QCOMPARE(int(result.status), int(RestoreStatus::Failed));
        QCOMPARE(ws.ui.texts(), QStringList{database_in_use_text()});
        QCOMPARE(ws.ui.failures(), 1);
        QCOMPARE(list_backups(ws.dir()).size(), backups);
        QVERIFY(!QFileInfo::exists(ws.path(staged_name)));

        // The command-line tool says the same and exits 3.
        const test::CliRun run = test::run_cli(ws.dir(), {QStringLiteral("restore"), zip});
        QCOMPARE(run.status, 3);
        QVERIFY2(run.err.contains(database_in_use_text()), qPrintable(run.err));
        tx.commit();
    }
    // What the other program committed is in the database, which was not replaced.
    QVERIFY(test::file_bytes(ws.state.chemin_base) != file_before);
    QCOMPARE(ws.scalar(QStringLiteral("SELECT libelle FROM config")).toString(), QStringLiteral("écrit ailleurs"));
    // Once it is done, the restore goes through.
#ifdef Q_OS_WIN
    QEXPECT_FAIL("", "Windows renames no file that another connection holds open: the restore is refused", Abort);
#endif
    QCOMPARE(int(restore(ws, zip).status), int(RestoreStatus::Restored));
}

void RestoreTest::a_window_whose_database_was_replaced_reopens_it()
{
    test::Workspace ws;
    const QString zip = exported_then_spoiled(ws);
    // A second window on the same folder, opened before the restore.
    test::Workspace second(ws.dir());
    // Shows that the second window loaded the spoiled database, so the name seen later can only
    // come from a reopening.
    QCOMPARE(second.state.libelle_etab, QStringLiteral("Mauvais nom"));
    second.ui.clear();
#ifdef Q_OS_WIN
    QEXPECT_FAIL("", "Windows renames no file that another connection holds open: the restore is refused", Abort);
#endif
    QCOMPARE(int(restore(ws, zip).status), int(RestoreStatus::Restored));

    // Its next write is refused and said, never made into the file that was replaced...
    const bool written = run_db_action(second.ui, [&] {
        Transaction tx(second.db());
        second.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("perdu")});
        tx.commit();
    });
    QVERIFY(!written);
    QCOMPARE(second.ui.texts(), QStringList{database_replaced_text()});
    // ... and so is a read outside a transaction.
    second.ui.clear();
    // A read would return rows of the old file, which the user would take for current ones.
    QVERIFY(!run_db_action(second.ui, [&] { second.db().scalar(QStringLiteral("SELECT count(*) FROM SSI")); }));
    QCOMPARE(second.ui.texts(), QStringList{database_replaced_text()});

    // Before its next action the window reopens the database in place and says so.
    second.ui.clear();
    // Returns true both when it has reopened the database and, as checked further down, when there
    // was nothing to do. What tells the two apart is the message.
    QVERIFY(reopen_if_replaced(second.state, second.ui));
    QCOMPARE(second.ui.shown().size(), 1);
    QCOMPARE(second.ui.shown().first().icon, Icon::Information);
    QVERIFY(second.ui.last_text().contains(QStringLiteral("la base restaurée est rouverte")));
    QCOMPARE(second.state.libelle_etab, QStringLiteral("CH d'Aix"));
    // Written by one window and read by the other: the proof that both are on the same file again.
    second.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("vu de partout")});
    QCOMPARE(ws.scalar(QStringLiteral("SELECT libelle FROM config")).toString(), QStringLiteral("vu de partout"));
    // Nothing more to do once it is the file in place.
    second.ui.clear();
    QVERIFY(reopen_if_replaced(second.state, second.ui));
    QVERIFY(second.ui.shown().isEmpty());
}

void RestoreTest::a_backup_restores_and_the_database_it_replaced_is_kept()
{
    test::Workspace ws;
    fill(ws);
    const QStringList good = all_rows(ws.db());
    // A fixed moment, so that the date in the question can be checked exactly: 2 March 2026 at
    // 08:15 is shown as 02/03/2026 08:15.
    const QDateTime morning(QDate(2026, 3, 2), QTime(8, 15, 0));
    const BackupOutcome made = make_backup(ws.db(), ws.dir(), BackupReason::Daily, morning);
    QVERIFY(!made.problem);
    spoil(ws);
    const QStringList spoiled = all_rows(ws.db());

    // The source is a backup file, not an archive; a restore takes either. It runs an hour later
    // by its clock, so the backup it makes is the newer one and comes first in the list.
    const RestoreResult result = restore(ws, made.path, Answer::Yes, morning.addSecs(3600));
    QCOMPARE(int(result.status), int(RestoreStatus::Restored));
    QVERIFY2(ws.ui.shown().first().text.contains(QStringLiteral("sauvegarde du 02/03/2026 08:15 ?")),
             qPrintable(ws.ui.shown().first().text));
    QCOMPARE(all_rows(ws.db()), good);
    QCOMPARE(rows_of_file(result.backup), spoiled);
    // The backup made before the restore is kept as such, not as a daily one.
    const QList<BackupInfo> backups = list_backups(ws.dir());
    QCOMPARE(backups.first().path, result.backup);
    QCOMPARE(int(backups.first().reason), int(BackupReason::BeforeRestore));
    // The restored database is not marked as a backup itself.
    QCOMPARE(ws.scalar(QStringLiteral("PRAGMA application_id")).toInt(), 0);
}

void RestoreTest::rotation_keeps_what_it_must()
{
    test::Workspace ws;
    fill(ws);
    const QDateTime now(QDate(2026, 12, 19), QTime(9, 0, 0));
    QStringList daily;
    // Goes from the oldest day to the most recent and puts each path in front, so `daily` ends up
    // newest first with yesterday's backup at its head.
    for (int day = 12; day >= 1; --day)
        daily.prepend(make_backup(ws.db(), ws.dir(), BackupReason::Daily, now.addDays(-day)).path);
    // The four backups made before an operation stand on both sides of 90 days: 100 and 91 days
    // old must go, 80 and 89 must stay.
    const QString old_restore = make_backup(ws.db(), ws.dir(), BackupReason::BeforeRestore, now.addDays(-100)).path;
    const QString old_import = make_backup(ws.db(), ws.dir(), BackupReason::BeforeImport, now.addDays(-91)).path;
    const QString kept_restore = make_backup(ws.db(), ws.dir(), BackupReason::BeforeRestore, now.addDays(-80)).path;
    const QString kept_year = make_backup(ws.db(), ws.dir(), BackupReason::BeforeYearCopy, now.addDays(-89)).path;
    // Two backups in one second do not overwrite each other.
    const QString same_second = make_backup(ws.db(), ws.dir(), BackupReason::Daily, now.addDays(-1)).path;
    QVERIFY(same_second != daily.first());
    daily.prepend(same_second);

    prune_backups(ws.dir(), now);
    // Thirteen daily backups exist by now, two of them from yesterday. The ten newest are those
    // two and the ones from 2 to 9 days ago; those of 10, 11 and 12 days ago are dropped. The
    // backups made before an operation do not count towards the ten.
    QStringList expected = daily.mid(0, 10);
    expected << kept_restore << kept_year;
    QStringList kept;
    for (const BackupInfo& b : list_backups(ws.dir()))
        kept << b.path;
    // Both lists are sorted because one was built by kind and the other follows the dates.
    std::sort(expected.begin(), expected.end());
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, expected);
    QVERIFY(!QFileInfo::exists(old_restore));
    QVERIFY(!QFileInfo::exists(old_import));

    // Newest first, with the date of the name and the size of the file.
    const QList<BackupInfo> listed = list_backups(ws.dir());
    // Equal dates are allowed, as two of the backups were made in the same second.
    for (int i = 1; i < listed.size(); ++i)
        QVERIFY(listed[i - 1].made >= listed[i].made);
    QCOMPARE(listed.first().size, QFileInfo(listed.first().path).size());
}

void RestoreTest::rotation_when_the_clock_moves_data()
{
    QTest::addColumn<QList<int>>("earlier");        // days (from today) of the daily backups written before
    QTest::addColumn<QList<int>>("before_restore"); // days of the backups made before a restore
    QTest::addColumn<QList<int>>("starts");         // days the program then starts on, by its clock
    QTest::addColumn<int>("daily_kept");

    // Both ends are included: days(-12, -1) gives twelve days and days(300, 309) gives ten.
    const auto days = [](int from, int to) {
        QList<int> list;
        for (int d = from; d <= to; ++d)
            list << d;
        return list;
    };
    // Twelve earlier backups and two starts make fourteen, of which ten are kept. The 13 in the
    // next two rows is ten earlier ones plus three starts, and the 4 in the last is three plus
    // one: there nothing is dropped.
    QTest::newRow("ordinary days") << days(-12, -1) << QList<int>{-30} << QList<int>{0, 1} << 10;
    // Backups written before the clock was set back look newer by name and by date.
    QTest::newRow("clock set back") << days(-10, -1) << QList<int>{-2} << QList<int>{-400, -399, -398} << 13;
    // Ten days under a clock a year ahead, then the clock put right.
    QTest::newRow("clock set ahead, then put right") << days(300, 309) << QList<int>{} << QList<int>{0, 1, 2} << 13;
    // Under a clock years ahead, nothing written before looks 90 days old.
    QTest::newRow("clock set years ahead") << days(-3, -1) << QList<int>{-5} << QList<int>{1000} << 4;
}

void RestoreTest::rotation_when_the_clock_moves()
{
    QFETCH(QList<int>, earlier);
    QFETCH(QList<int>, before_restore);
    QFETCH(QList<int>, starts);
    QFETCH(int, daily_kept);
    test::Workspace ws;
    fill(ws);
    // Starts from an empty folder, since a backup left by the preparation of the workspace would
    // upset the count of daily ones.
    QDir(backups_dir(ws.dir())).removeRecursively();
    const QDateTime today(QDate(2027, 1, 4), QTime(9, 0, 0));
    for (int day : earlier)
        QVERIFY(!make_backup(ws.db(), ws.dir(), BackupReason::Daily, today.addDays(day)).problem);
    // The paths that must survive to the end: the backups made before a restore, then, as the loop
    // goes on, the one from each start.
    QStringList kept;
    for (int day : before_restore)
        kept << make_backup(ws.db(), ws.dir(), BackupReason::BeforeRestore, today.addDays(day)).path;

    for (int day : starts) {
        // One start of the program per day listed, on the clock of that day. It must stay silent:
        // a message here would mean that the backup failed.
        daily_backup(ws.state, ws.ui, today.addDays(day));
        QVERIFY2(ws.ui.shown().isEmpty(), qPrintable(ws.ui.texts().join(QStringLiteral(" | "))));
        // The backup of that day is there, and so is every one made since the clock moved.
        const QString made = QDir(backups_dir(ws.dir())).filePath(backup_file_name(today.addDays(day)));
        QVERIFY2(QFileInfo::exists(made), qPrintable(made));
        kept << made;
        // Everything is checked again after each start, so a later rotation that removed an
        // earlier backup is caught at the start that did it.
        for (const QString& path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }
    const QList<BackupInfo> backups = list_backups(ws.dir());
    // Only daily backups are counted; those made before a restore were followed by path above.
    const auto daily = std::count_if(backups.cbegin(), backups.cend(),
                                     [](const BackupInfo& b) { return b.reason == BackupReason::Daily; });
    // On failure this lists each file with the time it was written, because the name alone follows
    // the clock that was moved.
    QVERIFY2(int(daily) == daily_kept, qPrintable([&] {
                 QStringList l;
                 for (const BackupInfo& b : backups)
                     l << b.path.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + b.written.toString(Qt::ISODate);
                 return l.join(QLatin1Char('\n'));
             }()));
}

void RestoreTest::daily_backup_once_a_day_and_a_failure_reported_once()
{
    test::Workspace ws;
    fill(ws);
    const QDateTime today(QDate(2026, 12, 19), QTime(8, 0, 0));
    daily_backup(ws.state, ws.ui, today);
    daily_backup(ws.state, ws.ui, today.addSecs(3600));
    const int after_today = list_backups(ws.dir()).size();
    daily_backup(ws.state, ws.ui, today.addDays(1));
    // The first start of the next day adds exactly one backup.
    QCOMPARE(list_backups(ws.dir()).size(), after_today + 1);
    QVERIFY2(ws.ui.shown().isEmpty(), qPrintable(ws.ui.texts().join(" | ")));

    // A folder that cannot be made (a file stands in its place): one warning, no throw,
    // and the database still works.
    test::Workspace blocked;
    fill(blocked);
    // The folder has to go first: a file cannot be created under the name of an existing
    // directory.
    QDir(backups_dir(blocked.dir())).removeRecursively();
    QFile stand_in(backups_dir(blocked.dir()));
    QVERIFY(stand_in.open(QIODevice::WriteOnly));
    stand_in.close();
    blocked.ui.clear();
    // A later day, so that a backup is due and the attempt is really made.
    daily_backup(blocked.state, blocked.ui, today.addDays(5));
    QCOMPARE(blocked.ui.shown().size(), 1);
    QCOMPARE(blocked.ui.shown().first().icon, Icon::Exclamation);
    QVERIFY(blocked.ui.last_text().startsWith(QStringLiteral("La sauvegarde de la base n'a pas pu être écrite : ")));
    // A backup that cannot be written is a warning, not a failure of the program.
    QCOMPARE(blocked.ui.failures(), 0);
    blocked.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("encore")});
}

// Both the name and the age decide. The same partial backup is removed after a day and left alone
// after 5 seconds, when another run may still be writing it; the last two files are old enough but
// have names that are not the program's.
void RestoreTest::leftovers_of_an_interrupted_run_are_removed_at_start_data()
{
    QTest::addColumn<QString>("file"); // relative to the working folder
    QTest::addColumn<int>("idle");     // seconds since it was last written
    QTest::addColumn<bool>("removed");

    const int day = 24 * 3600;
    QTest::newRow("a cut backup") << QStringLiteral("sauvegardes/vaviveruv2.2026-12-01_080000.mdb.partiel") << day << true;
    QTest::newRow("a backup being written")
        << QStringLiteral("sauvegardes/vaviveruv2.2026-12-01_080000.mdb.partiel") << 5 << false;
    QTest::newRow("the staged copy of a restore") << staged_name << day << true;
    QTest::newRow("the staged copy of an export") << QStringLiteral(".tolka-export-Xy12Ab.mdb") << day << true;
    QTest::newRow("a generated file not yet in place")
        << QStringLiteral(".750000001.2024.tableau1.htm.0a1b2c3d.tmp") << day << true;
    QTest::newRow("a file of the user's in the backups folder")
        << QStringLiteral("sauvegardes/notes.partiel") << day << false;
    QTest::newRow("a hidden file of the user's") << QStringLiteral(".notes.mdb") << day << false;
}

void RestoreTest::leftovers_of_an_interrupted_run_are_removed_at_start()
{
    QFETCH(QString, file);
    QFETCH(int, idle);
    QFETCH(bool, removed);
    test::Workspace ws;
    const QString path = ws.path(file);
    // The file may belong in a subfolder that does not exist yet in a new workspace.
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        // The content is flushed before the time is set, because a later write would bring the
        // modification time back to now.
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-idle), QFileDevice::FileModificationTime));
    }
    // The workspace was never configured, which is the result expected; the cleaning has to happen
    // at such a start too.
    QCOMPARE(ws.restart(), StartupResult::NotConfigured);
    QCOMPARE(QFileInfo::exists(path), !removed);
}

void RestoreTest::killed_restore_leaves_the_old_or_the_restored_database()
{
    // The path of the command-line tool comes from the environment; without it the test fails here
    // rather than appear to pass.
    const QString cli = qEnvironmentVariable("TOLKA_CLI");
    QVERIFY(!cli.isEmpty());
    test::Workspace ws;
    fill(ws);
    // A large database makes the restore last, so that the kills have a chance to fall at
    // different stages of it.
    test::grow(ws, 4000000);
    const QString zip = ws.path(QStringLiteral("basetolka.zip"));
    export_to(ws, zip, 0);
    ws.db().exec(QStringLiteral("UPDATE config SET libelle = ?"), {QStringLiteral("ancienne")});
    // Closed before the file is read and then rewritten directly, as an open connection would be
    // working on contents changed under it.
    ws.db().close();
    const QByteArray old_bytes = test::file_bytes(ws.state.chemin_base);

    int old_seen = 0;
    int new_seen = 0;
    // Seventeen rounds, killed from 0 to 400 ms after the start in steps of 25.
    for (int delay = 0; delay <= 400; delay += 25) {
        {
            // Each round starts from the old database, whatever the previous one left in its
            // place. Other files left by a killed run stay where they are.
            QFile f(ws.state.chemin_base);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(old_bytes), old_bytes.size());
        }
        QProcess child;
        child.start(cli, {QStringLiteral("--dir"), ws.dir(), QStringLiteral("restore"), zip});
        QVERIFY(child.waitForStarted());
        QThread::msleep(delay);
        // If the tool has already finished, this does nothing and the round counts as a completed
        // restore.
        child.kill();
        child.waitForFinished();

        Database db;
        const auto problem = db.open(ws.state.chemin_base);
        QVERIFY2(!problem, qPrintable(problem.value_or(QString())));
        // Opening is not proof enough: a half-written file may open and be broken further in, so
        // SQLite checks the whole of it.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const QString name = db.scalar(QStringLiteral("SELECT libelle FROM config")).toString();
        // The two names tell the two databases apart, and any other value would be a mixture.
        QVERIFY2(name == QLatin1String("ancienne") || name == QLatin1String("CH d'Aix"), qPrintable(name));
        (name == QLatin1String("ancienne") ? old_seen : new_seen)++;
    }
    // The shortest delays must catch the old database. The other count is only printed, since
    // whether a restore finishes within 400 ms depends on the machine.
    QVERIFY(old_seen > 0);
    // A leftover of a killed restore does not stand in the way of the next one.
    QCOMPARE(ws.restart(), StartupResult::Ready);
    QCOMPARE(int(restore(ws, zip).status), int(RestoreStatus::Restored));
    QCOMPARE(ws.state.libelle_etab, QStringLiteral("CH d'Aix"));
    qInfo("killed restores: %d left the old database, %d the restored one", old_seen, new_seen);
}

void RestoreTest::cli_restore_and_backups()
{
    test::Workspace ws;
    const QString zip = exported_then_spoiled(ws);
    // The tool is another process, and on Windows a connection still open here would make it
    // refuse the restore.
    ws.db().close();

    const test::CliRun restored = test::run_cli(ws.dir(), {QStringLiteral("restore"), zip});
    QCOMPARE(restored.status, 0);
    const QStringList lines = restored.out_lines();
    // Standard output has two lines, the backup made first and then the archive restored. The
    // question goes to the error output, so a script can read the paths without sorting out
    // messages.
    QCOMPARE(lines.size(), 2);
    QVERIFY(QFileInfo(lines.at(0)).absolutePath() == QFileInfo(backups_dir(ws.dir())).absoluteFilePath());
    QCOMPARE(lines.at(1), QDir::toNativeSeparators(QFileInfo(zip).absoluteFilePath()));
    QVERIFY(restored.err.contains(QStringLiteral("Remplacer la base actuelle par la sauvegarde du ")));

    const test::CliRun listed = test::run_cli(ws.dir(), {QStringLiteral("backups")});
    QCOMPARE(listed.status, 0);
    QVERIFY(!listed.out_lines().isEmpty());
    // A line has four fields separated by tabs; the path, the size in bytes and the reason are
    // checked here. The newest backup comes first, so it must be the one the restore has just
    // made.
    const QStringList first = listed.out_lines().first().split(QLatin1Char('\t'));
    QCOMPARE(first.size(), 4);
    QCOMPARE(first.at(0), lines.at(0));
    QCOMPARE(first.at(2).toLongLong(), QFileInfo(lines.at(0)).size());
    // Why it was made.
    QCOMPARE(first.at(3), QStringLiteral("avant une restauration"));

    // A database without configuration is restored without a problem: exit 0.
    const QString unconfigured = archived_copy(ws, {QStringLiteral("DELETE FROM config")});
    ws.db().close();
    const test::CliRun bare = test::run_cli(ws.dir(), {QStringLiteral("restore"), unconfigured});
    QVERIFY2(bare.status == 0, qPrintable(bare.err));
    QVERIFY(bare.err.contains(QStringLiteral("Configuration non réalisée")));

    const test::CliRun refused = test::run_cli(ws.dir(), {QStringLiteral("restore"), ws.path(QStringLiteral("absent.zip"))});
    // The exit codes seen here and above: 0 for a restore done, 1 when the path is left out, 2 for
    // a source refused, 3 when the database is in use.
    QCOMPARE(refused.status, 2);
    QVERIFY(refused.err.contains(QStringLiteral("Restauration impossible : ")));
    QCOMPARE(test::run_cli(ws.dir(), {QStringLiteral("restore")}).status, 1);
}

// Runs without a graphical display. The .moc file is included because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(RestoreTest)
#include "tst_restore.moc"
