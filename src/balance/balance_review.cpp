/*
 * Turns a BalancePlan into three display tables: the amounts to write, what is not mapped, and
 * what the rules leave out. Each function builds a ShownBlock with one header row and reads
 * nothing but the plan, so the tables show what the plan would write. Cents become units only when
 * a cell is made. The row order of the unmapped table matters outside, because the import window
 * finds the selected item by its row number.
 */
#include "balance/balance_review.h"

#include "balance/account_rules.h"
#include "balance/balance_import.h"
#include "core/numbers.h"

namespace tolka {

namespace {

// The raw and the displayed text are the same here, unlike in amount_cell(), where they are
// formatted differently.
ShownCell text_cell(const QString& text, bool bold = false, CellKind kind = CellKind::Text)
{
    ShownCell c;
    c.text = text;
    c.shown = text;
    c.kind = kind;
    c.bold = bold;
    c.alignment = Alignment::Left;
    return c;
}

// Carries the value three ways: plain text, formatted text for display, and the number itself.
ShownCell amount_cell(double value, bool bold)
{
    ShownCell c;
    c.text = plain_text(value);
    c.shown = format_amount(value);
    c.number = value;
    c.kind = CellKind::TwoDecimals;
    c.bold = bold;
    return c;
}

// The cells are marked as Header, but it is header_rows in the block that tells the display to
// take this row out of the body.
ShownRow header(const QStringList& names)
{
    ShownRow row;
    for (const QString& n : names)
        row << text_cell(n, true, CellKind::Header);
    return row;
}

// The columns as the entry windows caption them.
QString column_caption(const QString& column)
{
    // Holds only the columns that are calculated or belong to the reconciliation; the others are
    // import targets and take their caption from target_caption().
    static const QHash<QString, QString> captions = {
        {QStringLiteral("groupe1"), QStringLiteral("Groupe 1")},
        {QStringLiteral("persmed"), QStringLiteral("Personnel médical, charges nettes")},
        {QStringLiteral("persnonmed"), QStringLiteral("Personnel non médical, charges nettes")},
        {QStringLiteral("recsubs"), QStringLiteral("Recettes subsidiaires")},
        {QStringLiteral("compte603"), QStringLiteral("Compte 603")},
        {QStringLiteral("compte672"), QStringLiteral("Compte 672-21 + 672-41 + 672-11")},
        {QStringLiteral("compte675"), QStringLiteral("Compte 675")},
    };
    return captions.value(column, target_caption(column));
}

} // namespace

ShownBlock review_amounts(const BalancePlan& plan)
{
    ShownBlock block;
    block.heading = QStringLiteral("Montants à écrire");
    block.header_rows = 1;
    block.label_columns = 3;
    block.rows << header({QStringLiteral("N° SSI"), QStringLiteral("Sous-section"), QStringLiteral("Colonne"),
                          QStringLiteral("Avant"), QStringLiteral("Après")});
    // Uses the same comparison as the plan does for its changes, so the bold rows are exactly the
    // amounts listed there.
    const auto add = [&](const QString& number, const QString& label, const QString& column, double before, double after) {
        const bool changed = before != after;
        block.rows << ShownRow{text_cell(number, changed), text_cell(label, changed),
                               text_cell(column_caption(column), changed), amount_cell(before, changed),
                               amount_cell(after, changed)};
    };
    // Unchanged amounts are listed too, so each sub-section shows its full set of written columns.
    for (const SubsectionImport& s : plan.subsections) {
        for (const WrittenAmount& w : written_amounts(s))
            add(QString::number(s.numSSI), s.libelle, w.column, w.before, w.after);
    }
    for (int i = 0; i < plan.reconciliation.size(); ++i) {
        const ReconciliationImport& r = plan.reconciliation[i];
        // The same two conditions decide in write_balance_plan() whether the amount is written, so
        // a row appears only for an amount that will be saved. The index is needed to reach the
        // stored value in reconciliation_before.
        if (r.present && plan.has_reconciliation_row)
            add(QString(), QStringLiteral("Données complémentaires"), r.column, plan.reconciliation_before[i],
                double(r.cents) / 100.0);
    }
    return block;
}

ShownBlock review_unmapped(const BalancePlan& plan)
{
    ShownBlock block;
    block.heading = QStringLiteral("Non affectés");
    block.header_rows = 1;
    block.rows << header(
        {QStringLiteral("Nature"), QStringLiteral("Code"), QStringLiteral("Libellé"), QStringLiteral("Montant")});
    // UFs come first and accounts after them. BalanceWindow relies on this: a row below the number
    // of UFs is a UF, and the rest are accounts, offset by that number.
    for (const BalanceTotal& t : plan.unmapped_ufs)
        block.rows << ShownRow{text_cell(QStringLiteral("UF")), text_cell(t.code), text_cell(t.label),
                               amount_cell(double(t.cents) / 100.0, false)};
    for (const BalanceTotal& t : plan.unmapped_accounts)
        block.rows << ShownRow{text_cell(QStringLiteral("Compte")), text_cell(t.code), text_cell(t.label),
                               amount_cell(double(t.cents) / 100.0, false)};
    return block;
}

ShownBlock review_left_out(const BalancePlan& plan)
{
    ShownBlock block;
    block.heading = QStringLiteral("Hors retraitement");
    block.header_rows = 1;
    block.rows << header({QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Montant")});
    // The plan gathers these in a map keyed by account, so there is one row per account, in order
    // of code.
    for (const BalanceTotal& t : plan.left_out)
        block.rows << ShownRow{text_cell(t.code), text_cell(t.label), amount_cell(double(t.cents) / 100.0, false)};
    return block;
}

} // namespace tolka
