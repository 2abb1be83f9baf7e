// The synthesis table (the total borne by each receiving sub-section and by the structure,
// from Table 2, plus the medicines given free) and the final table (its reconciliation with
// the restated administrative account).
#include "tables/builders.h"

#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "tables/builder_support.h"
#include "tables/cell_store.h"
#include "tables/table_styles.h"

#include <QMap>

namespace tolka {

using namespace builders;

namespace {

// The labels, in column 1, left-aligned and bold; the tables start at row 1, with no header.
CellStyle synthese_cell_style(const CellPlace& p)
{
    CellStyle s = base_style(p);
    s.bold = p.c == 1;
    if (p.c == 1)
        s.alignment = Alignment::Left;
    return s;
}

// Heading and total of one column of Table 2 taken into the synthesis.
struct TakenColumn {
    QStringList headings;
    QStringList totals;
};

struct Table2Columns {
    // Table 2 went to its end: its last row is the "Total" row, its last column the "Total"
    // column, and the cell where they cross is there. A table that stopped half-way may end
    // on a row or a column whose sub-section is labelled "Total", never on both with their
    // crossing cell.
    bool complete() const { return total_row && total_column && corner; }
    bool total_row = false;
    bool total_column = false;
    bool corner = false;
    QMap<int, TakenColumn> columns;
};

// The headings and totals of Table 2's columns other than its labels, "Sous total" and
// "Total" columns; empty when Table 2 has no cell.
std::optional<Table2Columns> read_table2_columns(CellStore& cells)
{
    cells.flush_table(Table2);
    Database& db = cells.db();
    Query bounds(db, QStringLiteral("SELECT max(ligne), max(colonne) FROM tableaux WHERE finess = ? AND annee = ? "
                                    "AND numero = ?"));
    bounds.bind(cells.finess()).bind(cells.annee()).bind(static_cast<int>(Table2)).exec();
    if (!bounds.next() || bounds.value(0).isNull() || bounds.value(1).isNull())
        return std::nullopt;
    const int last_row = bounds.value(0).toInt();
    const int last_column = bounds.value(1).toInt();

    Table2Columns table;
    Query q(db, QStringLiteral("SELECT ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? AND numero = ? "
                               "AND (ligne = ? OR ligne = ?) ORDER BY colonne, ligne"));
    q.bind(cells.finess()).bind(cells.annee()).bind(static_cast<int>(Table2)).bind(0).bind(last_row).exec();
    while (q.next()) {
        const int ligne = q.value(0).toInt();
        const int colonne = q.value(1).toInt();
        const QString text = q.value(2).toString();
        if (colonne == 0 && ligne == last_row && last_row != 0)
            table.total_row = text == QLatin1String("Total");
        if (colonne == last_column && colonne != 0) {
            if (ligne == 0)
                table.total_column = text == QLatin1String("Total");
            else
                table.corner = true;
        }
        if (colonne == 0 || colonne == last_column || colonne == last_column - 2)
            continue;
        TakenColumn& column = table.columns[colonne];
        if (ligne == 0)
            column.headings << text;
        if (ligne == last_row && last_row != 0)
            column.totals << text;
    }
    return table;
}

struct ChargeSums {
    QVariant srecsubs, srepr111, srecsubs_smur, smad, sreconsthono, scredexc, recsubs_gr1;
};

ChargeSums read_charge_sums(WorkingState& state)
{
    Query q(state.base,
            QStringLiteral("SELECT sum(recsubs), sum(repr111), sum(recsubs_smur), "
                           "sum(med_ded_mad + nmed_ded_mad - med_suppl_mad - nmed_suppl_mad), sum(reconst_hono), "
                           "sum(credexc), sum(recsubs_pmed + recsubs_pnmed) FROM charge WHERE finess = ? AND annee = ?"));
    q.bind(state.finess_courant).bind(state.annee_courante).exec();
    ChargeSums sums;
    if (q.next())
        sums = ChargeSums{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6)};
    return sums;
}

struct Reconciliation {
    QVariant medgratuit, compte603, compte672, compte675, autres_dep;
};

std::optional<Reconciliation> read_reconciliation(WorkingState& state)
{
    Query q(state.base, QStringLiteral("SELECT medgratuit, compte603, compte672, compte675, autres_dep FROM recollement "
                                       "WHERE finess = ? AND annee = ?"));
    q.bind(state.finess_courant).bind(state.annee_courante).exec();
    if (!q.next())
        return std::nullopt;
    return Reconciliation{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
}

} // namespace

TableStyle style_synthese()
{
    return {&synthese_cell_style, 1};
}

void calcul_synthese(GenerationContext& context)
{
    WorkingState& state = context.state;
    const QString problem = QStringLiteral("Pb lors de la constitution des tableaux de synthèse ...");

    const std::optional<Table2Columns> table2 = read_table2_columns(context.cells);
    if (!table2)
        return;

    // A Table 2 that stopped half-way has no "Total" row and column, or columns without their
    // total: the synthesis stops at the first column that lacks one and writes nothing more.
    if (!table2->complete()) {
        context.ui.critical(problem);
        return;
    }
    TableWriter synthesis(context.cells, TableSynthese);
    const QLocale& locale = synthesis.locale();
    int r = 1;
    double s = 0.0;
    for (auto it = table2->columns.cbegin(); it != table2->columns.cend(); ++it) {
        if (it->headings.size() != 1 || it->totals.size() != 1) {
            context.ui.critical(problem);
            return;
        }
        synthesis.text(r, 1, QStringLiteral("Total des dépenses ") + it->headings.first());
        s += cell_value(it->totals.first(), locale);
        synthesis.text(r, 2, it->totals.first());
        ++r;
    }

    const ChargeSums sums = read_charge_sums(state);
    const std::optional<Reconciliation> rec = read_reconciliation(state);
    if (!rec) {
        context.ui.critical(problem);
        return;
    }

    const double medgratuit = amount(rec->medgratuit);
    synthesis.text(r, 1, QStringLiteral("Cession gratuite Medct"));
    synthesis.number(r, 2, medgratuit);
    s += medgratuit;
    synthesis.text(r + 1, 1, QStringLiteral("Total Synthèse"));
    synthesis.number(r + 1, 2, s);

    TableWriter final_table(context.cells, TableFinal);
    const auto row = [&](int ligne, const QString& label, double value) {
        final_table.text(ligne, 1, label);
        final_table.number(ligne, 2, value);
    };
    const double compte603 = amount(rec->compte603);
    const double compte672 = amount(rec->compte672);
    const double compte675 = amount(rec->compte675);
    const double srecsubs = amount(sums.srecsubs);
    const double scredexc = amount(sums.scredexc);
    const double smad = amount(sums.smad);
    const double sreconsthono = amount(sums.sreconsthono);
    const double recsubs_gr1 = amount(sums.recsubs_gr1);
    const double autres_dep = amount(rec->autres_dep);

    double total = s;
    row(1, QStringLiteral("Total Synthèse"), s);
    row(2, QStringLiteral("Compte 603"), compte603);
    total = total + compte603;
    row(3, QStringLiteral("Compte 672"), compte672);
    total = total + compte672;
    row(4, QStringLiteral("Compte 675"), compte675);
    total = total + compte675;
    row(5, QStringLiteral("Total recettes subsidiaires"), srecsubs * -1);
    total = total - srecsubs;
    row(6, QStringLiteral("    dont recettes G2 SMUR"), amount(sums.srecsubs_smur) * -1);
    row(7, QStringLiteral("    dont reprise su c.111"), amount(sums.srepr111) * -1);
    row(8, QStringLiteral("Crédits Exceptionnels"), scredexc * -1);
    total = total - scredexc;
    row(9, QStringLiteral("Personnels mis à disposition"), smad);
    total = total + smad;
    row(10, QStringLiteral("Reconstitution Honoraires"), sreconsthono);
    row(11, QStringLiteral("Autres Recettes subs. Groupe 1"), recsubs_gr1);
    total = (total - sreconsthono) + recsubs_gr1;
    row(12, QStringLiteral("Autres charges non décrites"), autres_dep);
    total = total - autres_dep;
    row(13, QStringLiteral("Total compte adm. retraité"), total);
}

} // namespace tolka
