#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "staff/staff_tables.h"

namespace tolka {

// Both commands write their files and open the page; they open no window.
void wire_staff_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnueffmed"), [&window] { medical_staff_table(window.state(), window.ui()); });
    window.connect_item(QStringLiteral("mnueffnmed"), [&window] { nonmedical_staff_tables(window.state(), window.ui()); });
}

} // namespace tolka
