/*
 * Holds the built-in rows that a new database starts with: sections, their types, staff categories
 * and the account rules of the balance import. Each function builds its list on the first call and
 * afterwards hands out the same constant list by reference. When create_missing_tables creates one
 * of these tables, insert_reference_rows walks the matching list and inserts it row by row with a
 * plain INSERT. A table that already exists is skipped, even if it is empty, so an edit here
 * reaches only tables created later. Existing files would need their own step in the schema
 * upgrade.
 */
#include "data/reference_data.h"

namespace tolka {

// The numSI values are the primary key of the table SI, so a repeated number would make the
// insertion fail and with it the creation of the database. The types in reference_types refer to
// these same numbers.
const QList<SectionRef>& reference_sections()
{
    // The static local is initialised once, on the first call, even when threads race for it, so
    // callers may keep the reference while the program runs. The braces fill SectionRef in the
    // order of its fields: the short code goes to libelle and the full wording to liblong. Both
    // are QString, so swapping them would still compile.
    static const QList<SectionRef> rows = {
        {1, QStringLiteral("SI 1"), QStringLiteral("Activités cliniques MCO")},
        {2, QStringLiteral("SI 2"), QStringLiteral("Autres activités cliniques")},
        {3, QStringLiteral("SI 3"), QStringLiteral("Structure")},
        {4, QStringLiteral("SI 4"), QStringLiteral("Activités médico-techniques")},
        {5, QStringLiteral("SI 5"), QStringLiteral("Logistique")},
        {6, QStringLiteral("SI 6"), QStringLiteral("Activités médico-techniques spécifiques")},
    };
    return rows;
}

// A type is identified by the pair (numSI, typeSSI), the primary key of its table, and not by
// typeSSI alone, which starts again at 1 in each section. For example, typeSSI 2 is « Chirurgie »
// under section 1 but « Imagerie médicale » under section 4.
const QList<TypeRef>& reference_types()
{
    // The section number comes first, then the type within it; both are int, so {4, 2} written as
    // {2, 4} would compile and file the row under another section. The table declares no foreign
    // key to SI, so a numSI absent from reference_sections would be stored without an error.
    static const QList<TypeRef> rows = {
        {1, 1, QStringLiteral("Médecine")},
        {1, 2, QStringLiteral("Chirurgie")},
        {1, 3, QStringLiteral("Gynécologie-obstétrique")},
        {1, 4, QStringLiteral("Urgences")},
        {2, 1, QStringLiteral("Psychiatrie")},
        {2, 2, QStringLiteral("Soins de suite et de réadaptation")},
        {2, 3, QStringLiteral("SMUR")},
        {3, 1, QStringLiteral("Structure")},
        {4, 1, QStringLiteral("Laboratoires")},
        {4, 2, QStringLiteral("Imagerie médicale")},
        {4, 3, QStringLiteral("Blocs opératoires")},
        {4, 4, QStringLiteral("Anesthésiologie")},
        {5, 1, QStringLiteral("Logistique générale")},
        {5, 2, QStringLiteral("Logistique Médicale")},
        {6, 1, QStringLiteral("Hémodialyse")},
        {6, 2, QStringLiteral("Radiothérapie")},
        {6, 3, QStringLiteral("Moyens du SMUR")},
    };
    return rows;
}

// Here numcatpers is the key and must stay unique, while numcatpers2 is a coarser grouping that
// may repeat: rows 2, 3 and 4 share the value 2, and the medical staff stand alone with 1.
const QList<CategoryRef>& reference_categories()
{
    static const QList<CategoryRef> rows = {
        {1, 1, QStringLiteral("Personnel médical")},
        {2, 2, QStringLiteral("Catégorie A")},
        {3, 2, QStringLiteral("Catégorie B")},
        {4, 2, QStringLiteral("Catégorie C et D")},
    };
    return rows;
}

// The expense groups 1 to 4 of the hospital operating budget before the 2006 reform, medical
// staff (642, 6452) apart from the other group-1 accounts; 111 to its field; classes 1 to 5 left
// out; the receipts by the fields of the charges window that receive them.
const QList<AccountRuleRef>& default_account_rules()
{
    // Prefixes may nest, and the labels show that the longer one is meant to win: account 6021
    // begins with both 60 and 602, and the label of 60 excludes 602, so it belongs to groupe2 and
    // not groupe3. In the same way 6452 is set apart from 64, and 111 from 1. Apart from "hors",
    // each target is spelled exactly like a column of the table charge. Nothing checks that
    // spelling when the rows are inserted. Group 1 is split between persmed_b and persnonmed_b, so
    // no rule targets the column groupe1.
    static const QList<AccountRuleRef> rows = {
        {QStringLiteral("1"), QStringLiteral("hors"), QStringLiteral("Classe 1 : hors retraitement")},
        {QStringLiteral("111"), QStringLiteral("repr111"),
         QStringLiteral("Reprise sur compte 111 (champ de la saisie des charges)")},
        {QStringLiteral("2"), QStringLiteral("hors"), QStringLiteral("Classe 2 : hors retraitement")},
        {QStringLiteral("3"), QStringLiteral("hors"), QStringLiteral("Classe 3 : hors retraitement")},
        {QStringLiteral("4"), QStringLiteral("hors"), QStringLiteral("Classe 4 : hors retraitement")},
        {QStringLiteral("5"), QStringLiteral("hors"), QStringLiteral("Classe 5 : hors retraitement")},
        {QStringLiteral("60"), QStringLiteral("groupe3"),
         QStringLiteral(
             "CSP annexe 61-4 (art. D. 6145-6), groupe 3 : achats et variations de stocks (sauf 602, 603, 6066)")},
        {QStringLiteral("602"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : achats stockés à caractère médical")},
        {QStringLiteral("603"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : variation des stocks (choix Tolka)")},
        {QStringLiteral("6066"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : fournitures médicales non stockées")},
        {QStringLiteral("61"), QStringLiteral("groupe3"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 3 : services extérieurs (sauf 611, 61357, 61551, 615611, "
                        "61562, 61681)")},
        {QStringLiteral("611"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : sous-traitance à caractère médical")},
        {QStringLiteral("61357"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : locations de matériel médical")},
        {QStringLiteral("61551"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : entretien du matériel et outillage médicaux")},
        {QStringLiteral("615611"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : maintenance informatique à caractère médical")},
        {QStringLiteral("61562"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : maintenance du matériel médical")},
        {QStringLiteral("61681"), QStringLiteral("groupe2"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 2 : assurances à caractère médical")},
        {QStringLiteral("62"), QStringLiteral("groupe3"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 3 : autres services extérieurs (sauf 621)")},
        {QStringLiteral("621"), QStringLiteral("persnonmed_b"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 1 : personnel extérieur à l'établissement")},
        {QStringLiteral("63"), QStringLiteral("groupe3"),
         QStringLiteral(
             "CSP annexe 61-4 (art. D. 6145-6), groupe 3 : impôts, taxes et versements assimilés (sauf 631, 633)")},
        {QStringLiteral("631"), QStringLiteral("persnonmed_b"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 1 : impôts et taxes sur rémunérations")},
        {QStringLiteral("633"), QStringLiteral("persnonmed_b"),
         QStringLiteral(
             "CSP annexe 61-4 (art. D. 6145-6), groupe 1 : impôts et taxes sur rémunérations (autres organismes)")},
        {QStringLiteral("64"), QStringLiteral("persnonmed_b"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 1 : charges de personnel non médical")},
        {QStringLiteral("642"), QStringLiteral("persmed_b"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 1 : rémunérations du personnel médical")},
        {QStringLiteral("6452"), QStringLiteral("persmed_b"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 1 : charges sociales du personnel médical")},
        {QStringLiteral("65"), QStringLiteral("groupe3"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 3 : autres charges de gestion courante")},
        {QStringLiteral("66"), QStringLiteral("groupe4"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 4 : charges financières")},
        {QStringLiteral("67"), QStringLiteral("groupe4"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 4 : charges exceptionnelles")},
        {QStringLiteral("68"), QStringLiteral("groupe4"),
         QStringLiteral("CSP annexe 61-4 (art. D. 6145-6), groupe 4 : dotations aux amortissements et aux provisions")},
        {QStringLiteral("70"), QStringLiteral("hors"),
         QStringLiteral("Produits de l'activité : hors retraitement (sauf 708)")},
        {QStringLiteral("708"), QStringLiteral("recsubs_aut"),
         QStringLiteral("Produits des activités annexes : « Autre Gr.III et IV »")},
        {QStringLiteral("71"), QStringLiteral("recsubs_aut"), QStringLiteral("Production stockée : « Autre Gr.III et IV »")},
        {QStringLiteral("72"), QStringLiteral("recsubs_aut"),
         QStringLiteral("Production immobilisée : « Autre Gr.III et IV »")},
        {QStringLiteral("73"), QStringLiteral("hors"),
         QStringLiteral("Produits versés par l'assurance maladie : hors retraitement")},
        {QStringLiteral("74"), QStringLiteral("recsubs_aut"),
         QStringLiteral("Subventions d'exploitation : « Autre Gr.III et IV »")},
        {QStringLiteral("75"), QStringLiteral("recsubs_aut"),
         QStringLiteral("Autres produits de gestion courante : « Autre Gr.III et IV »")},
        {QStringLiteral("76"), QStringLiteral("recsubs_aut"),
         QStringLiteral("Produits financiers : « Autre Gr.III et IV »")},
        {QStringLiteral("77"), QStringLiteral("credexc"), QStringLiteral("Produits exceptionnels : « Crédits Exception. »")},
        {QStringLiteral("78"), QStringLiteral("hors"),
         QStringLiteral("Reprises sur amortissements et provisions : hors retraitement")},
        {QStringLiteral("79"), QStringLiteral("recsubs_aut"),
         QStringLiteral("Transferts de charges : « Autre Gr.III et IV »")},
    };
    // The prefix is the primary key of regle_compte, so each may appear once in this list. When a
    // narrower rule is added, the « sauf » list in the label of the broader one, where it has one,
    // needs the new prefix too, since that text is stored with the rule. There is no catch-all row
    // for 6 or 7: an account such as 69 begins with none of these prefixes.
    return rows;
}

} // namespace tolka
