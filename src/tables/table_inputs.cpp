/*
 * Describes, as data, which stored numbers feed the cost tables and how to name the row each
 * number comes from. A source pairs column expressions with French labels, then gives the naming
 * columns, the pieces of a query and a function that turns the naming values into a row name.
 * Nothing is queried here. The aliases in the columns must match those in the FROM and JOIN
 * pieces, and each WHERE expects the finess first and the year second.
 */
#include "tables/table_inputs.h"

namespace tolka {

QList<AmountSource> cost_table_amounts()
{
    // Reads its values by position, so the naming columns must stay in the order label, then
    // number.
    const auto by_subsection = [](const QVariantList& names) { return subsection_name(names.at(0), names.at(1)); };
    // The left join keeps a charge row whose sub-section is absent from SSI for that finess and
    // year. Its label is then null, while the number still comes from the charge row itself.
    const AmountSource charges{
        {
            {QStringLiteral("t.groupe1"), QStringLiteral("Groupe 1")},
            {QStringLiteral("t.groupe2"), QStringLiteral("Groupe 2")},
            {QStringLiteral("t.groupe3"), QStringLiteral("Groupe 3")},
            {QStringLiteral("t.groupe4"), QStringLiteral("Groupe 4")},
            {QStringLiteral("t.credexc"), QStringLiteral("Crédits Exception.")},
            {QStringLiteral("t.recsubs"), QStringLiteral("Recettes subsidiaires")},
            {QStringLiteral("t.recsubs_smur"), QStringLiteral("Gr.II de SMUR")},
            {QStringLiteral("t.repr111"), QStringLiteral("Reprise sur compte 111")},
            {QStringLiteral("t.nbuo"), QStringLiteral("Nombre d'UO")},
            {QStringLiteral("t.med_ded_mad"), QStringLiteral("Charges déductibles MAD du personnel médical")},
            {QStringLiteral("t.med_suppl_mad"), QStringLiteral("Charges supplétives MAD du personnel médical")},
            {QStringLiteral("t.reconst_hono"), QStringLiteral("Reconstitution d'honoraires")},
            {QStringLiteral("t.recsubs_pmed"), QStringLiteral("Autres recettes subsidiaires Groupe 1 du personnel médical")},
            {QStringLiteral("t.nmed_ded_mad"), QStringLiteral("Charges déductibles MAD du personnel non médical")},
            {QStringLiteral("t.nmed_suppl_mad"), QStringLiteral("Charges supplétives MAD du personnel non médical")},
            {QStringLiteral("t.recsubs_pnmed"),
             QStringLiteral("Autres recettes subsidiaires Groupe 1 du personnel non médical")},
        },
        {QStringLiteral("s.libelle"), QStringLiteral("t.numSSI")},
        QStringLiteral("FROM charge t"),
        QStringLiteral("LEFT JOIN SSI s ON s.numSSI = t.numSSI AND s.finess = t.finess AND s.annee = t.annee "),
        QStringLiteral("WHERE t.finess = ? AND t.annee = ? ORDER BY t.numSI, t.numSSI"),
        by_subsection,
    };
    // Every row gets the same fixed name, so the naming function ignores the rowid it is handed.
    const AmountSource reconciliation{
        {
            {QStringLiteral("t.compte603"), QStringLiteral("Compte 603")},
            {QStringLiteral("t.compte672"), QStringLiteral("Compte 672-21 + 672-41 + 672-11")},
            {QStringLiteral("t.compte675"), QStringLiteral("Compte 675")},
            {QStringLiteral("t.medgratuit"), QStringLiteral("Médicament distribué à titre gracieux")},
            {QStringLiteral("t.autres_dep"), QStringLiteral("Autres charges non saisies")},
        },
        {QStringLiteral("t.rowid")},
        QStringLiteral("FROM recollement t"),
        QString(),
        QStringLiteral("WHERE t.finess = ? AND t.annee = ?"),
        [](const QVariantList&) { return QStringLiteral("Données complémentaires"); },
    };
    // SSI is joined twice, once for each end of the distribution, so either label can be null
    // without losing the row.
    const AmountSource distribution{
        {{QStringLiteral("t.nbuo"), QStringLiteral("Nombre d'UO")}},
        {QStringLiteral("d.libelle"), QStringLiteral("t.nssi1"), QStringLiteral("r.libelle"), QStringLiteral("t.nssi2")},
        QStringLiteral("FROM ssi_repuo t"),
        QStringLiteral("LEFT JOIN SSI d ON d.numSSI = t.nssi1 AND d.finess = t.finess AND d.annee = t.annee "
                       "LEFT JOIN SSI r ON r.numSSI = t.nssi2 AND r.finess = t.finess AND r.annee = t.annee "),
        QStringLiteral("WHERE t.finess = ? AND t.annee = ? ORDER BY t.nssi1, t.nssi2"),
        [](const QVariantList& names) {
        // Positions 0 and 1 name the nssi1 side, 2 and 3 the nssi2 side. Passing both names in one
        // arg call keeps a "%2" typed inside the first label from being replaced.
        return QStringLiteral("%1 vers %2")
            .arg(subsection_name(names.at(0), names.at(1)), subsection_name(names.at(2), names.at(3)));
        },
        };
    return {charges, reconciliation, distribution};
}

} // namespace tolka
