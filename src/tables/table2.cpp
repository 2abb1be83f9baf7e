// Table 2: every cost brought down onto the sub-sections of sections 1 and 2: their own net
// charges and medical logistics share (from Table 1B), the work units they consumed from
// sections 4 and 6, general logistics in proportion to their sub-totals, and the structure.
#include "tables/builders.h"

#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "tables/builder_support.h"
#include "tables/cell_store.h"
#include "tables/table_styles.h"

#include <cmath>

namespace tolka {

using namespace builders;

namespace {

// The header row centred, the labels bold, and the sums bold: the "Sous total" row and column,
// two before the "Total" row and column that end the table (between them, general logistics
// and the structure).
CellStyle table2_cell_style(const CellPlace& p)
{
    const int subtotal_row = p.last_row - 2;
    const int subtotal_column = p.last_column - 2;
    CellStyle s = base_style(p);
    s.bold = p.r == 0 || p.r == p.last_row || p.r == subtotal_row || p.c == 0 || p.c == p.last_column
             || p.c == subtotal_column;
    if (p.c == 0)
        s.alignment = Alignment::Left;
    if (p.r == 0)
        s.alignment = Alignment::Center;
    return s;
}

const QString k_error_no_column = QStringLiteral("Erreur TAB2001 - Pb lors de la realisation des tableaux");
const QString k_error_cells = QStringLiteral("Erreur TAB2002 - Pb lors de la realisation des tableaux");

// The cells of Table 1B that Table 2 uses, by column: row 6 (medical logistics share), row 7
// (net charges) and row 10 (raised cost of a work unit). Each list holds every cell found.
struct Table1BColumn {
    QStringList share;
    QStringList net;
    QStringList unit_cost;
};

QHash<int, Table1BColumn> read_table1b_cells(CellStore& cells)
{
    QHash<int, Table1BColumn> columns;
    const auto take = [&](int ligne, int colonne, const QString& text) {
        Table1BColumn& column = columns[colonne];
        switch (ligne) {
        case 6: column.share << text; break;
        case 7: column.net << text; break;
        default: column.unit_cost << text; break;
        }
    };
    // Table 1B's cells of the run wait until the end of it (see run_generation): the store gives
    // them, after the stored ones at each place, as they would be once inserted.
    for (const Cell& cell : cells.read_table(Table1B))
        if (cell.ligne == 6 || cell.ligne == 7 || cell.ligne == 10)
            take(cell.ligne, cell.colonne, cell.valeur);
    return columns;
}

// Sum of the six amounts of the charge rows of `section` (of `type` when given); 0 when empty.
double section_charges(WorkingState& state, int section, std::optional<int> type)
{
    const QString amounts = QStringLiteral("sum(c.groupe1 + c.groupe2 + c.groupe3 + c.groupe4 + c.credexc + c.recsubs)");
    if (type)
        return amount(
            state.base.scalar(QStringLiteral("SELECT ") + amounts
                                  + QStringLiteral(" FROM charge c INNER JOIN SSI s ON s.numSSI = c.numSSI "
                                                   "WHERE c.finess = ? AND c.annee = ? AND c.numSI = ? AND s.typeSSI = ?"),
                              {state.finess_courant, state.annee_courante, section, *type}));
    return amount(
        state.base.scalar(QStringLiteral("SELECT ") + amounts
                              + QStringLiteral(" FROM charge c WHERE c.finess = ? AND c.annee = ? AND c.numSI = ?"),
                          {state.finess_courant, state.annee_courante, section}));
}

// Cost of one work unit of a section 4 sub-section: its net charges over its work units, or 0
// when that is not a number (no charge row, a missing amount, no work units).
double unit_cost_from_charges(const QHash<int, ChargeRow>& charges, int numSSI)
{
    const auto found = charges.constFind(numSSI);
    if (found == charges.constEnd())
        return 0.0;
    const ChargeRow& row = *found;
    for (const QVariant* v : {&row.groupe1, &row.groupe2, &row.groupe3, &row.groupe4, &row.credexc, &row.recsubs, &row.nbuo})
        if (v->isNull())
            return 0.0;
    const double nbuo = row.nbuo.toDouble();
    if (nbuo == 0.0)
        return 0.0;
    const double cost = (row.groupe1.toDouble() + row.groupe2.toDouble() + row.groupe3.toDouble() + row.groupe4.toDouble()
                         + row.credexc.toDouble() + row.recsubs.toDouble())
                        / nbuo;
    return std::isfinite(cost) ? cost : 0.0;
}

} // namespace

TableStyle style_tableau2()
{
    return {&table2_cell_style, 1};
}

void calcul_tableau2(GenerationContext& context)
{
    WorkingState& state = context.state;
    Database& db = state.base;
    const QString& finess = state.finess_courant;
    const qint16 annee = state.annee_courante;
    UserInterface& ui = context.ui;

    const std::optional<int> receiving_count = count_subsections(db, finess, annee, 1, 2);
    const std::optional<int> distributing_count = count_subsections(db, finess, annee, 4, 6);
    if (!receiving_count || !distributing_count) {
        ui.message(QStringLiteral("Problème de configuration."), Icon::None);
        return;
    }

    const QList<SubSection> columns = read_subsections(db, finess, annee, 1, 2);
    const QList<SubSection> section4 = read_subsections(db, finess, annee, 4, 4);
    const QList<SubSection> section6 = read_subsections(db, finess, annee, 6, 6);
    const int c_count = static_cast<int>(columns.size());
    const int r_count = static_cast<int>(section4.size() + section6.size()) + 2;

    // The column of Table 1B that belongs to each sub-section, from Table 1B's own rows (the
    // first one of a sub-section that has two charge rows).
    QHash<int, int> table1b_column;
    {
        const QList<ReceivingRow> receiving = read_receiving_rows(db, finess, annee);
        for (int i = 0; i < receiving.size(); ++i)
            if (!table1b_column.contains(receiving.at(i).numSSI))
                table1b_column.insert(receiving.at(i).numSSI, i + 1);
    }
    const QHash<int, Table1BColumn> table1b = read_table1b_cells(context.cells);
    const QHash<int, ChargeRow>& charges = context.reads.charge_rows();
    const QHash<qint64, QVariant>& units = context.reads.distribution();

    TableWriter out(context.cells, Table2);
    out.text(0, 0, QString());
    out.text(1, 0, QStringLiteral("Charges nettes"));
    out.text(2, 0, QStringLiteral("Logistique Médicale"));

    // Sums of the block of rows 1..R and columns 1..C, as the stored texts read back.
    QList<double> row_sums(r_count + 3, 0.0);
    QList<double> column_sums(c_count + 3, 0.0);
    QList<double> row1(c_count + 1, 0.0);
    QList<double> row2(c_count + 1, 0.0);

    for (int j = 1; j <= c_count; ++j) {
        const SubSection& column = columns.at(j - 1);
        const auto found = table1b_column.constFind(column.numSSI);
        if (found == table1b_column.constEnd()) {
            ui.critical(k_error_no_column);
            return;
        }
        const Table1BColumn t1b = table1b.value(*found);
        if (t1b.share.size() != 1 || t1b.net.size() != 1) {
            ui.critical(k_error_cells);
            return;
        }
        out.text(0, j, column.libelle);
        out.text(1, j, t1b.net.first());
        out.text(2, j, t1b.share.first());
        row1[j] = cell_value(t1b.net.first(), out.locale());
        row2[j] = cell_value(t1b.share.first(), out.locale());
        row_sums[1] += row1[j];
        row_sums[2] += row2[j];
        column_sums[j] += row1[j];
        column_sums[j] += row2[j];
    }
    // The block total adds the cells row after row.
    double block_total = 0.0;
    for (int j = 1; j <= c_count; ++j)
        block_total += row1[j];
    for (int j = 1; j <= c_count; ++j)
        block_total += row2[j];

    int i = 3;
    const auto distribute = [&](const SubSection& row, double unit_cost) {
        for (int j = 1; j <= c_count; ++j) {
            const auto found = units.constFind(pair_key(row.numSSI, columns.at(j - 1).numSSI));
            const double value = found != units.constEnd() ? unit_cost * amount(*found) : 0.0;
            const double stored = out.number(i, j, value);
            row_sums[i] += stored;
            column_sums[j] += stored;
            block_total += stored;
        }
    };
    for (const SubSection& row : section4) {
        out.text(i, 0, row.libelle);
        distribute(row, unit_cost_from_charges(charges, row.numSSI));
        ++i;
    }
    for (const SubSection& row : section6) {
        out.text(i, 0, row.libelle);
        const auto found = table1b_column.constFind(row.numSSI);
        if (found == table1b_column.constEnd()) {
            ui.critical(k_error_no_column);
            return;
        }
        const Table1BColumn t1b = table1b.value(*found);
        if (t1b.unit_cost.size() != 1) {
            ui.critical(k_error_cells);
            return;
        }
        distribute(row, cell_value(t1b.unit_cost.first(), out.locale()));
        ++i;
    }

    const int r = r_count;
    const int c = c_count;
    // Second sums: each row's "Sous total" and "Structure" cells, each column's "Sous total"
    // and "Logistique générale" cells, as stored.
    QList<double> total_rows(r + 3, 0.0);
    QList<double> total_columns(c + 3, 0.0);

    out.text(r + 1, 0, QStringLiteral("Sous total"));
    out.text(0, c + 1, QStringLiteral("Sous total"));
    QList<double> subtotal_row(c + 3, 0.0);    // row R+1, columns 1..C+2
    QList<double> subtotal_column(r + 3, 0.0); // column C+1, rows 1..R+2
    for (int j = 1; j <= c; ++j)
        subtotal_row[j] = out.number(r + 1, j, column_sums[j]);
    for (int k = 1; k <= r; ++k)
        subtotal_column[k] = out.number(k, c + 1, row_sums[k]);
    subtotal_row[c + 1] = subtotal_column[r + 1] = out.number(r + 1, c + 1, block_total);

    const double g = section_charges(state, 5, 1);
    out.text(r + 2, 0, QStringLiteral("Logistique générale"));
    QList<double> logistics_row(c + 3, 0.0); // row R+2, columns 1..C+2
    for (int j = 1; j <= c; ++j) {
        const double value = block_total != 0.0 ? g * column_sums[j] / block_total : 0.0;
        logistics_row[j] = out.number(r + 2, j, value);
    }
    logistics_row[c + 1] = subtotal_column[r + 2] = out.number(r + 2, c + 1, g);

    const double t = section_charges(state, 3, std::nullopt);
    QList<double> structure_column(r + 3, 0.0); // column C+2, rows 1..R+2
    out.text(0, c + 2, QStringLiteral("Structure"));
    for (int k = 2; k <= r; ++k)
        structure_column[k] = out.number(k, c + 2, 0.0);
    structure_column[1] = out.number(1, c + 2, t);
    subtotal_row[c + 2] = structure_column[r + 1] = out.number(r + 1, c + 2, t);
    logistics_row[c + 2] = structure_column[r + 2] = out.number(r + 2, c + 2, 0.0);

    out.text(r + 3, 0, QStringLiteral("Total"));
    out.text(0, c + 3, QStringLiteral("Total"));
    for (int j = 1; j <= c + 2; ++j) {
        total_columns[j] += subtotal_row[j];
        total_columns[j] += logistics_row[j];
    }
    for (int k = 1; k <= r + 2; ++k) {
        total_rows[k] += subtotal_column[k];
        total_rows[k] += structure_column[k];
    }

    for (int k = 1; k <= r + 2; ++k)
        out.number(k, c + 3, total_rows[k]);
    double corner = 0.0;
    for (int j = 1; j <= c + 2; ++j) {
        out.number(r + 3, j, total_columns[j]);
        if (j != c + 1)
            corner += total_columns[j];
    }
    out.number(r + 3, c + 3, corner);
}

} // namespace tolka
