/*
 * Enables the balance import item; its handler holds a reference to the window, and the connection
 * ends with it.
 */
#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "balance/balance_window.h"

namespace tolka {

void wire_balance_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnubalance"),
                        [&window] { open_balance_import(window.state(), window.ui(), &window); });
}

} // namespace tolka
