/*
 * Attaches the two data-entry items of the menu to their windows. Each choice builds a fresh
 * window on the stack, and exec() blocks until the user closes it.
 */
#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "entry/charges_window.h"
#include "entry/complementary_window.h"

namespace tolka {

void wire_entry_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnusais"), [&window] {
        ChargesWindow dialog(window.state(), window.ui(), &window);
        dialog.exec();
    });
    window.connect_item(QStringLiteral("mnudr"), [&window] {
        ComplementaryWindow dialog(window.state(), window.ui(), &window);
        dialog.exec();
    });
}

} // namespace tolka
