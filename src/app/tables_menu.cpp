#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "handover/handover.h"
#include "handover/print_dialog.h"
#include "review/controls_window.h"
#include "tables/generation.h"
#include "tables/tables_window.h"

namespace tolka {

void wire_tables_menu(MainWindow& window)
{
    // The tables window's buttons that hand every table on in one file.
    const QList<TablesWindowButton> buttons = {
        {QStringLiteral("cmdClasseur"), QStringLiteral("Classeur Excel"),
         [&window](QWidget*) { write_workbook(window.state(), window.ui(), true); }},
        {QStringLiteral("cmdImprimer"), QStringLiteral("Imprimer / PDF…"),
         [&window](QWidget* tables) { print_tables_dialog(window.state(), window.ui(), tables); }},
        {QStringLiteral("cmdControles"), QStringLiteral("Contrôles…"),
         [&window](QWidget* tables) { open_controls_window(window.state(), window.ui(), tables); }},
    };
    // Above the buttons, when the year has blocking findings: "N contrôles bloquants".
    const auto notice = [&window] { return controls_notice(window.state()); };
    // "Elaboration des tableaux": the run (busy pointer restored on every path), then the
    // tables window unless the run stopped.
    window.connect_item(QStringLiteral("mnumktab"), [&window, buttons, notice] {
        if (run_generation(window.state(), window.ui()).complete)
            show_tables_window(window.state(), window.ui(), &window, buttons, notice);
    });
}

} // namespace tolka
