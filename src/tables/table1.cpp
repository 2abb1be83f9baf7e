// Table 1: the direct charges, net charges and net cost per work unit of every sub-section
// with a charge row in the year, and a totals column.
#include "tables/builders.h"

#include "core/working_state.h"
#include "data/database.h"
#include "tables/builder_support.h"
#include "tables/cell_store.h"
#include "tables/table_styles.h"

#include <array>

namespace tolka {

using namespace builders;

namespace {

const std::array<const char16_t*, 13> k_table1_labels = {
    u"Dépenses enregistrées au CAA ",
    u" ",
    u"Groupe 1",
    u"Groupe 2",
    u"Groupe 3",
    u"Groupe 4",
    u"Crédits exceptionnels",
    u"Sous-Total Charges directes",
    u"Recettes Subsidiaires",
    u"Total Charges nettes",
    u"Nature de l'UO",
    u"Nbre d'UO produites",
    u"Coût net de l'UO",
};

// The rows of sums, shown in bold.
constexpr int k_subtotal_row = 7; // "Sous-Total Charges directes"
constexpr int k_net_row = 9;      // "Total Charges nettes"

// Sections and sub-section labels head the table, centred; the labels of the rows and the rows
// of sums are bold; the cost per work unit, in the last row, has two decimals.
CellStyle table1_cell_style(const CellPlace& p)
{
    CellStyle s = base_style(p);
    s.bold = p.r == 0 || p.r == 1 || p.r == k_subtotal_row || p.r == k_net_row || p.c == 0;
    if (p.c == 0)
        s.alignment = Alignment::Left;
    if (p.r == 0 || p.r == 1)
        s.alignment = Alignment::Center;
    if (p.r == p.last_row && p.c != 0)
        s.marker = CellMarker::TwoDecimals;
    return s;
}

} // namespace

TableStyle style_tableau1()
{
    // The sub-section labels under the sections head every printed page too.
    return {&table1_cell_style, 2};
}

void calcul_tableau1(GenerationContext& context)
{
    WorkingState& state = context.state;
    TableWriter out(context.cells, Table1);
    const QLocale& locale = out.locale();

    for (int ligne = 0; ligne < static_cast<int>(k_table1_labels.size()); ++ligne)
        out.text(ligne, 0, QString::fromUtf16(k_table1_labels[ligne]));

    Query q(state.base,
            QStringLiteral("SELECT si.libelle, ssi.libelle, c.groupe1, c.groupe2, c.groupe3, c.groupe4, c.credexc, "
                           "c.recsubs, c.UO, c.nbuo "
                           "FROM charge c INNER JOIN SSI ssi ON ssi.numSSI = c.numSSI "
                           "INNER JOIN SI si ON si.numSI = c.numSI "
                           "WHERE c.finess = ? AND c.annee = ? AND ssi.finess = c.finess AND ssi.annee = c.annee "
                           "ORDER BY c.numSI, c.numSSI"));
    q.bind(state.finess_courant).bind(state.annee_courante).exec();

    // Totals of rows 2 to 9: the sums of the texts stored in the sub-section columns, read
    // back as numbers, column after column.
    std::array<double, 10> totals{};
    int c = 1;
    while (q.next()) {
        out.text(0, c, q.value(0).toString());
        out.text(1, c, q.value(1).toString());
        const double g1 = amount(q.value(2));
        const double g2 = amount(q.value(3));
        const double g3 = amount(q.value(4));
        const double g4 = amount(q.value(5));
        const double credexc = amount(q.value(6));
        const double recsubs = amount(q.value(7));
        totals[2] += out.number(2, c, g1);
        totals[3] += out.number(3, c, g2);
        totals[4] += out.number(4, c, g3);
        totals[5] += out.number(5, c, g4);
        totals[6] += out.number(6, c, credexc);

        const double s = through_text((((g1 + g2) + g3) + g4) + credexc, locale);
        totals[k_subtotal_row] += out.number(k_subtotal_row, c, s);
        totals[8] += out.number(8, c, recsubs);
        const double t = through_text(recsubs + whole_amount(s), locale);
        totals[k_net_row] += out.number(k_net_row, c, t);

        out.text(10, c, q.value(8).toString());
        const double nbuo = amount(q.value(9));
        out.number(11, c, nbuo);
        if (nbuo != 0.0)
            out.number(12, c, whole_amount(t) / nbuo);
        else
            out.text(12, c, QStringLiteral("0"));
        ++c;
    }

    const int t = c;
    const QString two_spaces = QStringLiteral("  ");
    out.text(0, t, two_spaces);
    out.text(1, t, QStringLiteral(" Total "));
    // With no charge row at all the sums are 0, so the totals column stays complete.
    for (int ligne = 2; ligne <= k_net_row; ++ligne)
        out.number(ligne, t, totals[ligne]);
    out.text(10, t, two_spaces);
    out.text(11, t, two_spaces);
    out.text(12, t, two_spaces);
}

} // namespace tolka
