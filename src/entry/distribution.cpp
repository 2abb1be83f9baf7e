/*
 * Keeps in ssi_repuo how the work units of one distributing sub-section (nssi1) are split among
 * the clinical ones (nssi2). The set of pairs is brought up to date first, then read as lines to
 * edit, then checked and written back. Writing only updates existing pairs, so a receiver without
 * a row must get one from the synchronisation before its figure can be stored.
 */
#include "entry/distribution.h"

#include "core/db_action.h"
#include "core/numbers.h"
#include "core/user_interface.h"
#include "data/database.h"
#include "entry/changed_elsewhere.h"
#include "entry/entry_routines.h"

namespace tolka {

namespace {

// Takes finess then annee. The INSERT below spells out the same section condition for its own
// rows: change both together, or one statement would add pairs that the other deletes.
const QString k_clinical = QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND numSI IN (1, 2)");

} // namespace

void sync_distribution_pairs(Database& db, const QString& finess, qint16 annee, int nssi1)
{
    Transaction tx(db);
    // The first three values fill the new row, the next two pick the year's sub-sections, the last
    // three list the pairs already there. Existing pairs are left out, so their nbuo is kept and a
    // second run adds nothing.
    db.exec(QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) "
                           "SELECT ?, ?, ?, SSI.numSSI, 0 FROM SSI WHERE SSI.finess = ? AND SSI.annee = ? "
                           "AND SSI.numSI IN (1, 2) AND SSI.numSSI NOT IN (SELECT nssi2 FROM ssi_repuo "
                           "WHERE finess = ? AND annee = ? AND nssi1 = ?) ORDER BY SSI.numSSI"),
            {finess, annee, nssi1, finess, annee, finess, annee, nssi1});
    // The last two values belong to the nested query. In a year with no clinical sub-section that
    // query is empty, and all the pairs of nssi1 go.
    db.exec(QStringLiteral("DELETE FROM ssi_repuo WHERE finess = ? AND annee = ? AND nssi1 = ? AND nssi2 NOT IN (")
                + k_clinical + QLatin1Char(')'),
            {finess, annee, nssi1, finess, annee});
    tx.commit();
}

QList<DistributionLine> load_distribution(Database& db, const QString& finess, qint16 annee, int nssi1)
{
    QList<DistributionLine> lines;
    // The order by nssi2 matters beyond display: confirm_distribution compares two such lists
    // position by position. The join leaves out a pair whose receiver has no SSI row.
    Query q(db, QStringLiteral("SELECT ssi_repuo.nssi2 AS nssi2, SSI.libelle AS libelle, ssi_repuo.nbuo AS nbuo "
                               "FROM ssi_repuo JOIN SSI ON SSI.numSSI = ssi_repuo.nssi2 "
                               "WHERE ssi_repuo.finess = ? AND ssi_repuo.annee = ? AND ssi_repuo.nssi1 = ? "
                               "ORDER BY ssi_repuo.nssi2"));
    q.bind(finess).bind(annee).bind(nssi1).exec();
    while (q.next()) {
        lines << DistributionLine{q.integer(QStringLiteral("nssi2")), q.text(QStringLiteral("libelle")),
                                  field_text_of(q.value(QStringLiteral("nbuo")))};
    }
    return lines;
}

QString distribution_mismatch_message(double distributed, const QString& declared)
{
    return QStringLiteral("Nbre total d'UO réparti : ") + plain_text(distributed)
           + QStringLiteral(" n'est pas égal au total déclaré : ") + declared + QStringLiteral(" .");
}

int confirm_distribution(UserInterface& ui, Database& db, const QString& finess, qint16 annee, int nssi1,
                         const QList<DistributionLine>& lines, const QString& declared, const QList<DistributionLine>* shown)
{
    double total = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // A line's label names it in the message, but every line is an entry: a sub-section
        // labelled "1" (the display-only name) is checked like the others.
        const std::optional<double> value = parse_number(lines[i].nbuo);
        if (!value) {
            ui.message(non_numeric_message(lines[i].libelle), Icon::None);
            return i;
        }
        total += *value;
    }
    // The total is taken at the 15 digits the message shows it with: adding typed decimals
    // in binary must not refuse 0,06 + 6 against 6,06.
    total = parse_number(plain_text(total)).value_or(total);
    const std::optional<double> expected = parse_number(declared);
    // A declared text that is not a number is refused like a wrong total. With no lines the total
    // is 0, so only a declared 0 passes.
    if (!expected || *expected != total) {
        ui.critical(distribution_mismatch_message(total, declared));
        // One past the last index, so no line gets the focus. Lines of 10 and 5,5 against a
        // declared 15 give a total of 15,5 and return 2.
        return static_cast<int>(lines.size());
    }
    const auto unchanged = [&] {
        if (!shown)
            return true;
        const QList<DistributionLine> stored = load_distribution(db, finess, annee, nssi1);
        // A pair added or removed since the display is a change too, and equal sizes keep the
        // indexing below in range.
        if (stored.size() != shown->size())
            return false;
        for (qsizetype i = 0; i < stored.size(); ++i)
            if (stored.at(i).nssi2 != shown->at(i).nssi2 || !same_value(stored.at(i).nbuo, shown->at(i).nbuo))
                return false;
        return true;
    };
    const Saving saving = save_unless_changed(ui, db, unchanged, [&] {
        Query update(db, QStringLiteral("UPDATE ssi_repuo SET nbuo = ? WHERE finess = ? AND annee = ? AND nssi1 = ? "
                                        "AND nssi2 = ?"));
        // The check loop returned on the first line that is not a number, so each parse here
        // yields a value. The values are bound in the order of the placeholders, receiver last.
        for (const DistributionLine& line : lines)
            update.bind(*parse_number(line.nbuo)).bind(finess).bind(annee).bind(nssi1).bind(line.nssi2).exec();
    });
    if (saving == Saving::Reload)
        return k_distribution_reload;
    if (saving != Saving::Saved)
        return static_cast<int>(lines.size());
    ui.information(QStringLiteral("Données enregistrées"));
    return -1;
}

} // namespace tolka
