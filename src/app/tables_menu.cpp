#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "tables/generation.h"
#include "tables/tables_window.h"

namespace tolka {

void wire_tables_menu(MainWindow& window)
{
    // "Elaboration des tableaux": the run (busy pointer restored on every path), then the
    // tables window unless the run stopped.
    window.connect_item(QStringLiteral("mnumktab"), [&window] {
        if (run_generation(window.state(), window.ui()).complete)
            show_tables_window(window.state(), window.ui(), &window);
    });
}

} // namespace tolka
