#pragma once

namespace tolka {

class MainWindow;

// One function per area connects the menu items of its windows and enables them; the main window creates
// every item disabled, so an item whose function is missing cannot be chosen.
void wire_setup_menu(MainWindow& window);   // app/setup_menu.cpp
void wire_entry_menu(MainWindow& window);   // app/entry_menu.cpp
void wire_tables_menu(MainWindow& window);  // app/tables_menu.cpp
void wire_staff_menu(MainWindow& window);   // app/staff_menu.cpp
void wire_export_menu(MainWindow& window);  // app/export_menu.cpp
void wire_balance_menu(MainWindow& window); // app/balance_menu.cpp
void wire_review_menu(MainWindow& window);  // app/review_menu.cpp

} // namespace tolka
