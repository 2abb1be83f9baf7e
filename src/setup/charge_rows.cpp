/*
 * Writes the starting row of one sub-section into the charge table, with a single parameterised
 * INSERT on the caller's connection.
 */
#include "setup/charge_rows.h"

#include "data/database.h"

namespace tolka {

void insert_charge_row(Database& db, const QString& finess, qint16 annee, int numSI, int numSSI)
{
    // The 27 columns and 27 values pair up by position; the lone ' ' falls on UO, the 17th.
    db.exec(
        QStringLiteral("INSERT INTO charge (finess, annee, numSI, numSSI, groupe1, groupe2, groupe3, groupe4, credexc, "
                       "recsubs, recsubs_smur, repr111, recsubs_aut, nbuo, ces, persmed, UO, persmed_b, med_ded_mad, "
                       "med_suppl_mad, reconst_hono, recsubs_pmed, persnonmed, persnonmed_b, nmed_ded_mad, nmed_suppl_mad, "
                       "recsubs_pnmed) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ' ', 0, 0, 0, 0, 0, 0, 0, 0, "
                       "0, 0)"),
        {finess, annee, numSI, numSSI});
}

} // namespace tolka
