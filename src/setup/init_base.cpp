/*
 * Creates the rows a new year starts with: sub-sections in SSI, their charge rows and one
 * recollement row. In mode 0 the sub-sections come from the typeSSI table; in mode 1 they are
 * copied from the year before, together with their uf_ssi rows. The inserts run between the
 * opening of the Transaction and its commit, and a return before the commit gives them up.
 */
#include "setup/init_base.h"

#include "core/user_interface.h"
#include "data/database.h"
#include "setup/charge_rows.h"

#include <limits>

namespace tolka {

namespace {

void insert_recollement(Database& db, const QString& finess, qint16 annee)
{
    const bool exists = db.scalar(QStringLiteral("SELECT count(*) FROM recollement WHERE finess = ? AND annee = ?"),
                                  {finess, annee})
                            .toInt()
                        > 0;
    // A row already there keeps its amounts; only a missing one is created with zeros.
    if (!exists)
        db.exec(QStringLiteral("INSERT INTO recollement (finess, annee, compte603, compte672, compte675, medgratuit, "
                               "autres_dep) VALUES (?, ?, 0, 0, 0, 0, 0)"),
                {finess, annee});
}

} // namespace

bool init_base(Database& db, UserInterface& ui, int mode_decoupage, const QString& finess, qint16 annee)
{
    if (mode_decoupage != 0 && mode_decoupage != 1) {
        ui.critical(QStringLiteral("Problème d'initialisation de base."));
        return false;
    }
    Transaction tx(db);
    // numSSI is left out so that the database assigns it. Mode 0 learns the new numbers by reading
    // SSI back, mode 1 from last_insert_id after each insert.
    Query insert_ssi(db, QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
    if (mode_decoupage == 0) {
        Query types(db, QStringLiteral("SELECT numSI, typeSSI, libelle FROM typeSSI ORDER BY numSI, typeSSI"));
        types.exec();
        while (types.next())
            insert_ssi.bind(finess).bind(annee).bind(types.value(0)).bind(types.value(1)).bind(types.value(2)).exec();
        Query ssi(db, QStringLiteral("SELECT numSI, numSSI FROM SSI WHERE finess = ? AND annee = ? ORDER BY numSSI"));
        ssi.bind(finess).bind(annee).exec();
        while (ssi.next())
            insert_charge_row(db, finess, annee, ssi.value(0).toInt(), ssi.value(1).toInt());
    } else {
        struct Copied {
            int numSSI;
            int numSI;
            QVariant typeSSI;
            QVariant libelle;
        };
        // Filled completely before the first insert, since the loop below writes to the same table
        // this query reads.
        QList<Copied> copied;
        Query previous(db, QStringLiteral("SELECT numSSI, numSI, typeSSI, libelle FROM SSI WHERE finess = ? AND "
                                          "annee = ? ORDER BY numSSI"));
        previous.bind(finess).bind(static_cast<int>(annee) - 1).exec();
        while (previous.next())
            copied << Copied{previous.value(0).toInt(), previous.value(1).toInt(), previous.value(2), previous.value(3)};
        // The functional units of the balance import follow the copied sub-sections.
        Query copy_ufs(db, QStringLiteral("INSERT INTO uf_ssi (finess, annee, uf, numSSI) SELECT finess, ?, uf, ? "
                                          "FROM uf_ssi WHERE finess = ? AND annee = ? AND numSSI = ?"));
        for (const Copied& c : copied) {
            insert_ssi.bind(finess).bind(annee).bind(c.numSI).bind(c.typeSSI).bind(c.libelle).exec();
            // The new number replaces the old one in the dependent rows. If sub-section 12 of 2010
            // becomes 40 in 2011, the charge row gets 40, and the uf_ssi rows of 2010 with number
            // 12 are inserted again for 2011 with number 40.
            const int numSSI = insert_ssi.last_insert_id().toInt();
            insert_charge_row(db, finess, annee, c.numSI, numSSI);
            copy_ufs.bind(annee).bind(numSSI).bind(finess).bind(static_cast<int>(annee) - 1).bind(c.numSSI).exec();
        }
    }
    // Sub-section numbers are held in 16-bit integers everywhere else; numbers are not reused.
    const int largest = db.scalar(QStringLiteral("SELECT max(numSSI) FROM SSI")).toInt();
    // Tested after the inserts, when the new numbers are known, and on the maximum of the whole
    // table, not just this establishment's: 32767 passes, 32768 returns without a commit.
    if (largest > std::numeric_limits<qint16>::max()) {
        ui.critical(
            QStringLiteral("Le nombre maximal de sous-sections d'imputation est atteint. Initialisation non réalisée."));
        return false;
    }
    insert_recollement(db, finess, annee);
    tx.commit();
    return true;
}

} // namespace tolka
