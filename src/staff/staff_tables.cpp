#include "staff/staff_tables.h"

#include "core/csv_writer.h"
#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/numbers.h"
#include "core/page_writer.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "staff/staff_grids.h"
#include "staff/staff_rows.h"

namespace tolka {

namespace {

const QString k_charges_title = QStringLiteral("Charges de personnels non médicaux");

// A grid as its page shows it: the rows from k_first_number_row on hold numbers in their
// sub-section and total columns, the full-time equivalents of a category (`fte_row`) with two
// decimals, as the amounts in euros (`amount_row`) are in the workbook, digits grouped; labels
// and empty cells are text. Labels left-aligned, numbers right-aligned, no
// emphasis: the pages write every cell plainly.
ShownBlock staff_block(const StaffGrid& grid, const QString& heading, const QString& csv_heading, int fte_row,
                       int amount_row)
{
    ShownBlock block;
    block.heading = heading;
    block.csv_heading = csv_heading;
    block.header_rows = k_first_number_row;
    const NumberReader numbers;
    for (int k = 0; k < grid.size(); ++k) {
        ShownRow row;
        for (int i = 0; i < grid.at(k).size(); ++i) {
            ShownCell cell;
            cell.text = grid.at(k).at(i);
            cell.shown = cell.text;
            cell.alignment = i == 0 ? Alignment::Left : Alignment::Right;
            if (k >= k_first_number_row && i > 0) {
                QString plain = cell.text;
                if (k == fte_row)
                    plain.remove(QLatin1Char(' '));
                cell.number = numbers.read(plain);
                if (cell.number)
                    cell.kind = k == fte_row || k == amount_row ? CellKind::TwoDecimals : CellKind::Number;
            }
            row << cell;
        }
        block.rows << row;
    }
    return block;
}

ShownTable staff_table(const WorkingState& state, const QString& sheet, const QString& title)
{
    ShownTable t;
    t.sheet_name = sheet;
    t.title = title;
    t.subtitle = state.title_line();
    t.page.cell_attributes = false;
    return t;
}

// The medical staff table: one column per sub-section, a total per count.
ShownTable medical_table(const WorkingState& state, const QList<StaffColumn>& columns)
{
    ShownTable t = staff_table(state, QStringLiteral("Effectifs médicaux"), QStringLiteral("Tableau Effectifs médicaux"));
    t.blocks << staff_block(medical_grid(columns), QString(), QString(), -1, k_last_total_row + 1);
    return t;
}

// The non-medical staff tables: the charges, then each category under its heading. The page is
// titled after the charges table, which heads it.
ShownTable nonmedical_table(const WorkingState& state, const NonMedicalColumns& read)
{
    ShownTable t = staff_table(state, QStringLiteral("Effectifs non médicaux"), QStringLiteral("Effectifs non médicaux"));
    t.page.title = k_charges_title;
    t.blocks << staff_block(charges_grid(read.charges), k_charges_title, k_charges_title + QLatin1Char(' '), -1,
                            k_first_number_row);
    for (qsizetype c = 0; c < read.categories.size(); ++c) {
        const ShownCategory& category = shown_categories().at(c);
        t.blocks << staff_block(category_grid(read.categories.at(c)), category.heading, category.csv_title, k_fte_row, -1);
    }
    return t;
}

// Writes the CSV file, then the page, and opens the page; stops at the first file that
// cannot be written.
std::optional<StaffTableFiles> write_and_open(const WorkingState& state, UserInterface& ui, const ShownTable& table,
                                              const QString& csv_ending, const QString& html_ending)
{
    const StaffTableFiles files{state.output_path(csv_ending), state.output_path(html_ending)};
    if (!write_csv_file(ui, files.csv, table) || !write_page_file(ui, files.html, table))
        return std::nullopt;
    ouverture_htm(ui, files.html);
    return files;
}

// Reports a stored number that no table can show; true when there was none.
bool report_invalid(UserInterface& ui, const std::optional<InvalidAmount>& invalid)
{
    if (!invalid)
        return true;
    ui.critical(invalid_amount_text(*invalid));
    return false;
}

} // namespace

std::optional<StaffTableFiles> medical_staff_table(WorkingState& state, UserInterface& ui)
{
    if (!state.files_allowed(ui))
        return std::nullopt;
    QList<StaffColumn> columns;
    std::optional<InvalidAmount> invalid;
    if (!run_db_action(
            ui,
            [&] { columns = read_medical_columns(state.base, state.finess_courant, state.annee_courante, true, &invalid); })
        || !report_invalid(ui, invalid))
        return std::nullopt;
    return write_and_open(state, ui, medical_table(state, columns), QStringLiteral(".tabeffmed.csv"),
                          QStringLiteral(".tableffmed.htm"));
}

std::optional<StaffTableFiles> nonmedical_staff_tables(WorkingState& state, UserInterface& ui)
{
    if (!state.files_allowed(ui))
        return std::nullopt;
    NonMedicalColumns read;
    std::optional<InvalidAmount> invalid;
    if (!run_db_action(
            ui,
            [&] { read = read_nonmedical_columns(state.base, state.finess_courant, state.annee_courante, true, &invalid); })
        || !report_invalid(ui, invalid))
        return std::nullopt;
    return write_and_open(state, ui, nonmedical_table(state, read), QStringLiteral(".tabeffnmed.csv"),
                          QStringLiteral(".tabeffnmed.htm"));
}

std::optional<QList<ShownTable>> staff_shown_tables(WorkingState& state, UserInterface& ui)
{
    QList<ShownTable> tables;
    std::optional<InvalidAmount> invalid;
    Database& db = state.base;
    if (has_medical_rows(db, state.finess_courant, state.annee_courante)) {
        const QList<StaffColumn> columns = read_medical_columns(db, state.finess_courant, state.annee_courante, false,
                                                                &invalid);
        if (!report_invalid(ui, invalid))
            return std::nullopt;
        tables << medical_table(state, columns);
    }
    if (has_nonmedical_rows(db, state.finess_courant, state.annee_courante)) {
        const NonMedicalColumns read = read_nonmedical_columns(db, state.finess_courant, state.annee_courante, false,
                                                               &invalid);
        if (!report_invalid(ui, invalid))
            return std::nullopt;
        tables << nonmedical_table(state, read);
    }
    return tables;
}

} // namespace tolka
