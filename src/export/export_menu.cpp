/*
 * Wires nothing: the call returns and leaves the window unchanged.
 */
#include "app/main_window.h"
#include "app/menu_wiring.h"

namespace tolka {

void wire_export_menu(MainWindow& window)
{
    (void)window;
}

} // namespace tolka
