/*
 * Connects the mnusais menu item to a charges window, run modally and rebuilt on each use.
 */
#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "entry/charges_window.h"

namespace tolka {

void wire_entry_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnusais"), [&window] {
        ChargesWindow dialog(window.state(), window.ui(), &window);
        dialog.exec();
    });
}

} // namespace tolka
