/*
 * Sets up a configured database for a benchmark, then fills or duplicates an establishment-year in
 * it. configure comes first, as it starts up the state whose database the others work on.
 * copy_year gives the copied sub-sections new numbers and records each old and new number in a
 * temporary table. copy_rows joins that table to translate the references, so it must be complete
 * before a table holding sub-section numbers is copied. Each function that writes rows does so in
 * one transaction.
 */
#include "support/years.h"

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "data/database.h"
#include "data/schema.h"
#include "setup/configuration.h"

#include <QStringList>
#include <QVariantList>

namespace tolka::bench {

namespace {

// Copies the rows of `table` of one establishment-year into another, in the order they were
// written; the columns in `renumbered` hold sub-section numbers, given their new value.
void copy_rows(Database& db, const QString& table, const QStringList& renumbered, const QVariantList& from,
               const QVariantList& to)
{
    // The two lists run in parallel: values holds the expression that fills the column at the same
    // position. For effmed the select takes two placeholders, m_numSSI.new for numSSI, and t.ph
    // and the like for the rest.
    QStringList columns;
    QStringList values;
    QString joins;
    for (const QString& column : table_columns(db, table)) {
        columns << column;
        const QString name = column.toLower();
        if (name == QLatin1String("finess") || name == QLatin1String("annee")) {
            // This comparison ignores case, while the one on renumbered does not: names passed
            // there must be spelled as table_columns returns them, or the old number is copied
            // unchanged.
            values << QStringLiteral("?");
        } else if (renumbered.contains(column)) {
            // The alias carries the column's name so that ssi_repuo can join the map twice, once
            // for nssi1 and once for nssi2. The join is an inner one: a row whose number is not in
            // the map is left out of the copy.
            const QString map = QStringLiteral("m_") + column;
            joins += QStringLiteral(" JOIN temp.bench_ssi_map %1 ON %1.old = t.%2").arg(map, column);
            values << map + QStringLiteral(".new");
        } else {
            values << QStringLiteral("t.") + column;
        }
    }
    // finess comes before annee in every table, so the two placeholders take `to` in order.
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 t%4 WHERE t.finess = ? AND t.annee = ? ORDER BY t.rowid")
                .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), joins),
            to + from);
}

} // namespace

// The error text is written only on failure, with the messages ui collected, and the pointer must
// not be null.
bool configure(WorkingState& state, ScriptedUi& ui, const QString& dir, const QString& finess, qint16 annee, QString* error)
{
    if (start_up(state, ui, dir) == StartupResult::Failed) {
        *error = QStringLiteral("start-up failed: ") + ui.texts().join(QStringLiteral(" | "));
        return false;
    }
    ui.script({Answer::Ok, Answer::No});
    // Every outcome other than Saved counts as a failure.
    if (save_configuration(state, ui, finess, annee, QStringLiteral("Établissement de mesure")) != SaveOutcome::Saved) {
        *error = QStringLiteral("configuration failed: ") + ui.texts().join(QStringLiteral(" | "));
        return false;
    }
    return true;
}

void add_staff_counts(Database& db, const QString& finess, qint16 annee)
{
    Transaction tx(db);
    // Both tables are cleared for the year first, so a second call replaces the counts instead of
    // adding to them.
    db.exec(QStringLiteral("DELETE FROM effmed WHERE finess = ? AND annee = ?"), {finess, annee});
    db.exec(QStringLiteral("DELETE FROM effnonmed WHERE finess = ? AND annee = ?"), {finess, annee});
    QList<int> numbers;
    {
        // The numbers are read in full, and the query closed, before the inserts begin. Their
        // order fixes which seed each sub-section gets, which makes the counts repeatable.
        Query q(db, QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? ORDER BY numSSI"));
        q.bind(finess).bind(annee).exec();
        while (q.next())
            numbers << q.value(0).toInt();
    }
    Query medical(db, QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, "
                                     "HospitaloU) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    Query nonmedical(db, QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, "
                                        "medt, ouvr, ces) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int seed = 1;
    for (const int numSSI : numbers) {
        // The remainders give small, varied counts: seed 1 yields ph 2, internes 1, assist 0.5,
        // nbvac 1 and HospitaloU 0.25.
        medical.bind(finess)
            .bind(annee)
            .bind(numSSI)
            .bind(1 + seed % 7)
            .bind(seed % 3)
            .bind(0.5 * (seed % 4))
            .bind(seed % 2)
            .bind(0.25 * (seed % 5))
            .exec();
        // Three rows per sub-section, one per category. With seed 1, adm is 4, 5 and 6, while ces
        // is 0.5 for category 3 and 0 for the other two.
        for (int category = 2; category <= 4; ++category)
            nonmedical.bind(finess)
                .bind(annee)
                .bind(numSSI)
                .bind(category)
                .bind(1 + (seed + category) % 9)
                .bind(0.5 * (seed % 6))
                .bind(seed % 3)
                .bind(0.1 * (seed % 10))
                .bind(seed % 4)
                .bind(0.5 * (category % 2))
                .exec();
        ++seed;
    }
    tx.commit();
}

// Nothing is deleted from the target year, so rows it already holds stay beside the copied ones.
void copy_year(Database& db, const QString& finess, qint16 annee, const QString& to_finess, qint16 to_annee)
{
    const QVariantList from{finess, int{annee}};
    const QVariantList to{to_finess, int{to_annee}};
    Transaction tx(db);
    // A temporary table lasts as long as the connection, so a second copy finds it already there
    // and has to empty it of the earlier numbers.
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS bench_ssi_map (old INTEGER PRIMARY KEY, new INTEGER)"));
    db.exec(QStringLiteral("DELETE FROM temp.bench_ssi_map"));
    struct Row {
        int numSSI;
        QVariant numSI, typeSSI, libelle;
    };
    // The source rows are held in memory because the loop below inserts into the very table they
    // come from.
    QList<Row> rows;
    {
        Query q(db, QStringLiteral("SELECT numSSI, numSI, typeSSI, libelle FROM SSI WHERE finess = ? AND annee = ? "
                                   "ORDER BY numSSI"));
        q.bind_all(from).exec();
        while (q.next())
            rows << Row{q.value(0).toInt(), q.value(1), q.value(2), q.value(3)};
    }
    Query insert(db, QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
    Query map(db, QStringLiteral("INSERT INTO temp.bench_ssi_map (old, new) VALUES (?, ?)"));
    for (const Row& r : rows) {
        insert.bind_all(to).bind(r.numSI).bind(r.typeSSI).bind(r.libelle).exec();
        // The database assigns the new number: if sub-section 12 is copied as 612, the map gets
        // the pair 12, 612, and each charge or staff row of 12 is copied with 612.
        map.bind(r.numSSI).bind(insert.last_insert_id()).exec();
    }
    const QStringList by_ssi{QStringLiteral("numSSI")};
    copy_rows(db, QStringLiteral("charge"), by_ssi, from, to);
    copy_rows(db, QStringLiteral("effmed"), by_ssi, from, to);
    copy_rows(db, QStringLiteral("effnonmed"), by_ssi, from, to);
    copy_rows(db, QStringLiteral("ssi_repuo"), {QStringLiteral("nssi1"), QStringLiteral("nssi2")}, from, to);
    // No column is renumbered in these last two tables: only the establishment and the year
    // change.
    copy_rows(db, QStringLiteral("recollement"), {}, from, to);
    copy_rows(db, QStringLiteral("tableaux"), {}, from, to);
    tx.commit();
}

} // namespace tolka::bench
