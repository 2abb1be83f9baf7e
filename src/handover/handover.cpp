#include "handover/handover.h"

#include "core/db_action.h"
#include "core/generated_files.h"
#include "core/staged_file.h"
#include "core/table_printer.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "review/comparison.h"
#include "review/controls.h"
#include "review/dashboard_workbook.h"
#include "staff/staff_tables.h"
#include "tables/rendering.h"

namespace tolka {

namespace {

const QString k_cells_missing = QStringLiteral("Pb lors de la réalisation du tableau");

// Writes the file of the tables under its name, `write` putting them in the staged file
// at the path it is given, and opens it. The rows are read as the file is written: a failed
// read is reported once and abandons the file, an earlier one left as it was.
template <typename Write>
std::optional<QString> hand_on(WorkingState& state, UserInterface& ui, const QString& ending, bool open, Write write)
{
    BusyGuard busy(ui);
    const QString path = state.output_path(ending);
    bool written = false;
    const bool read = run_db_action(ui, [&] {
        const QList<StreamedTable> tables = handed_tables(state, ui);
        written = !tables.isEmpty()
                  && write_generated_file_with(ui, path, [&](const QString& temp) { return write(tables, temp); });
    });
    if (!read || !written)
        return std::nullopt;
    if (open)
        open_generated_file(ui, path);
    return path;
}

} // namespace

QList<StreamedTable> handed_tables(WorkingState& state, UserInterface& ui)
{
    QList<StreamedTable> tables;
    for (const StoredTable& t : stored_tables()) {
        std::optional<StreamedStoredTable> read = stream_shown_table(state, t);
        if (!read)
            continue;
        if (!read->complete)
            ui.critical(k_cells_missing);
        tables << read->table;
    }
    if (tables.isEmpty()) {
        ui.critical(k_cells_missing);
        return tables;
    }
    const std::optional<QList<ShownTable>> staff = staff_shown_tables(state, ui);
    if (!staff)
        return {};
    for (const ShownTable& table : *staff)
        tables << streamed(table);
    tables << streamed(controls_shown_table(state, run_controls(state.base, state.finess_courant, state.annee_courante)));
    const std::optional<QList<ShownTable>> comparison = handed_comparison(state, ui);
    if (!comparison)
        return {};
    for (const ShownTable& table : *comparison)
        tables << streamed(table);
    return tables;
}

std::optional<QString> write_workbook(WorkingState& state, UserInterface& ui, bool open)
{
    return hand_on(state, ui, QStringLiteral(".tableaux.xlsx"), open,
                   [&state](const QList<StreamedTable>& tables, const QString& path) {
        // The charts refer to the cells of the comparison's sheet, written with the tables.
        const std::optional<DashboardSheet> charts = read_dashboard_sheet(state);
        return write_workbook_file(tables, path, [&](XlsxWriter& xlsx) {
            if (charts)
                write_dashboard_sheet(xlsx, *charts, state.title_line());
        });
    });
}

std::optional<QString> write_pdf(WorkingState& state, UserInterface& ui, bool open)
{
    return hand_on(state, ui, QStringLiteral(".tableaux.pdf"), open,
                   [&state](const QList<StreamedTable>& tables, const QString& path) {
        const PdfAbout about{state.title_line(), state.libelle_etab,
                             QStringLiteral("Tableaux des coûts et des effectifs - Année : %1").arg(state.annee_courante)};
        return write_pdf_file(tables, about, path);
    });
}

} // namespace tolka
