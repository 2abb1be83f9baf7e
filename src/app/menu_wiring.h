#pragma once

namespace tolka {

class MainWindow;

// Each area connects the menu items it provides and enables them; the main window creates
// every item disabled, so an item whose function is missing cannot be chosen.
void wire_setup_menu(MainWindow& window);   // setup/setup_menu.cpp
void wire_entry_menu(MainWindow& window);   // entry/entry_menu.cpp
void wire_tables_menu(MainWindow& window);  // tables/tables_menu.cpp
void wire_staff_menu(MainWindow& window);   // staff/staff_menu.cpp
void wire_export_menu(MainWindow& window);  // export/export_menu.cpp

} // namespace tolka
