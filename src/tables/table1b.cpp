// Table 1B: medical logistics spread over the sub-sections of sections 1, 2 and 6 in
// proportion to their keys (group 2, plus group 4 in section 6).
#include "tables/builders.h"

#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "tables/builder_support.h"
#include "tables/cell_store.h"
#include "tables/table_styles.h"

#include <array>

namespace tolka {

using namespace builders;

namespace {

// The index of a label is its row number, so reordering them breaks the row constants, the literal
// rows in calcul_tableau1b and the rows 6, 7 and 10 that Table 2 reads.
const std::array<const char16_t*, 11> k_table1b_labels = {
    u" ",
    u" ",
    u"Groupe 2",
    u"Groupe 4",
    u"Total ",
    u"%",
    u"Montant imputé",
    u"Total Charges nettes",
    u"Charges nettes majorées",
    u"Nbre d'UO",
    u"Coût majoré de l'UO",
};

// The rows shown with two decimals.
constexpr int k_share_row = 5;      // "%"
constexpr int k_unit_cost_row = 10; // "Coût majoré de l'UO"

// The header row centred and bold, the labels bold; the shares and the raised cost per work
// unit with two decimals.
CellStyle table1b_cell_style(const CellPlace& p)
{
    CellStyle s = base_style(p);
    s.bold = p.r == 0 || p.c == 0;
    if (p.c == 0)
        s.alignment = Alignment::Left;
    // Tested after the column so that the corner cell, which meets both conditions, ends up
    // centred.
    if (p.r == 0)
        s.alignment = Alignment::Center;
    if ((p.r == k_share_row || p.r == k_unit_cost_row) && p.c != 0)
        s.marker = CellMarker::TwoDecimals;
    return s;
}

// Type 2 of section 5 is spread here; Table 2 takes type 1 of the same section as general
// logistics.
constexpr int k_medical_logistics_section = 5;
constexpr int k_medical_logistics_type = 2;

// Net charges of the year's medical logistics sub-sections; 0 when there is none.
double medical_logistics(WorkingState& state)
{
    // In SQL a null among the six amounts makes that row's sum null, and sum() then skips the
    // whole row.
    return amount(state.base.scalar(
        QStringLiteral("SELECT sum(c.groupe1 + c.groupe2 + c.groupe3 + c.groupe4 + c.credexc + c.recsubs) "
                       "FROM charge c INNER JOIN SSI s ON s.numSSI = c.numSSI "
                       "WHERE c.finess = ? AND c.annee = ? AND c.numSI = ? AND s.typeSSI = ?"),
        {state.finess_courant, state.annee_courante, k_medical_logistics_section, k_medical_logistics_type}));
}

bool has_receiving_subsection(WorkingState& state)
{
    return state.base
               .scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE finess = ? AND annee = ? "
                                      "AND (numSI = ? OR numSI = ? OR numSI = ?)"),
                       {state.finess_courant, state.annee_courante, 1, 2, 6})
               .toInt()
           > 0;
}

} // namespace

TableStyle style_tableau1b()
{
    return {&table1b_cell_style, 1};
}

// Works in two passes over the same rows: the first writes the keys and adds them up, the second
// needs that full sum to work out each share. Next::Stop is returned only when there are rows but
// their keys sum to zero.
Next calcul_tableau1b(GenerationContext& context)
{
    WorkingState& state = context.state;
    const double l = medical_logistics(state);

    // Leaves before the writer exists, so no cell of this table is written, yet the run goes on.
    if (!has_receiving_subsection(state)) {
        context.ui.message(QStringLiteral("Problème de configuration."), Icon::None);
        return Next::Continue;
    }

    const QList<ReceivingRow> rows = read_receiving_rows(state.base, state.finess_courant, state.annee_courante);
    TableWriter out(context.cells, Table1B);
    const QString dash = QStringLiteral("-");

    for (int ligne = 0; ligne < static_cast<int>(k_table1b_labels.size()); ++ligne)
        out.text(ligne, 0, QString::fromUtf16(k_table1b_labels[ligne]));

    QList<double> keys;
    keys.reserve(rows.size());
    double sum_keys = 0.0;
    for (int i = 0; i < rows.size(); ++i) {
        const ReceivingRow& row = rows.at(i);
        // Column 0 holds the labels, so row i of the list goes to column i + 1. Table 2 rebuilds
        // the same numbering from read_receiving_rows to find its cells; change both together.
        const int c = i + 1;
        out.text(0, c, row.section_label);
        out.text(1, c, row.label);
        out.field(2, c, row.groupe2);
        double key = 0.0;
        if (row.numSI == 6) {
            out.field(3, c, row.groupe4);
            key = amount(row.groupe2) + amount(row.groupe4);
        } else {
            out.text(3, c, dash);
            key = amount(row.groupe2);
        }
        out.number(4, c, key);
        keys << key;
        sum_keys += key;
    }

    for (int i = 0; i < rows.size(); ++i) {
        // Checked inside the loop so that an empty list passes and still gets its totals column.
        // It also guards the divisions below.
        if (sum_keys == 0.0) {
            context.ui.critical(QStringLiteral(
                "Retraitements non encore saisis. Veuillez terminer avant de lancer la réalisation des tableaux."));
            return Next::Stop;
        }
        const ReceivingRow& row = rows.at(i);
        const int c = i + 1;
        const double key = keys.at(i);
        // With keys 100 and 300 and l = 80, the shares are 20 and 60, shown as 25 and 75 percent.
        const double share = key * l / sum_keys;
        const double net = amount(row.groupe1) + amount(row.groupe2) + amount(row.groupe3) + amount(row.groupe4)
                           + amount(row.credexc) + amount(row.recsubs);
        const double raised = share + net;
        out.number(k_share_row, c, key * 100 / sum_keys);
        out.number(6, c, share);
        out.number(7, c, net);
        out.number(8, c, raised);
        if (row.numSI == 6) {
            const double nbuo = amount(row.nbuo);
            out.number(9, c, nbuo);
            // No work units gives the text "0" instead of a division by zero. With a raised cost
            // of 520 and 10 units the cell holds 52.
            if (nbuo != 0.0)
                out.number(k_unit_cost_row, c, raised / nbuo);
            else
                out.text(k_unit_cost_row, c, QStringLiteral("0"));
        } else {
            out.text(9, c, dash);
            out.text(k_unit_cost_row, c, dash);
        }
    }

    // One past the last sub-section: three rows put it in column 4.
    const int total = static_cast<int>(rows.size()) + 1;
    out.text(0, total, QString());
    out.text(1, total, QStringLiteral("Total"));
    for (int ligne = 2; ligne <= 10; ++ligne) {
        // The amount to spread is written directly, not added up from the shares; the other rows
        // from 2 to 10 have no total and show a dash.
        if (ligne == 6)
            out.number(6, total, l);
        else
            out.text(ligne, total, dash);
    }
    return Next::Continue;
}

} // namespace tolka
