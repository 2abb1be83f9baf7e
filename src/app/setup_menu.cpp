#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "core/working_state.h"
#include "setup/breakdown_window.h"
#include "setup/config_window.h"

#include <QApplication>

namespace tolka {

void wire_setup_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnucfgg"), [&window] {
        ConfigWindow dialog(window.state(), window.ui(), &window);
        dialog.exec();
        if (dialog.exit_requested())
            QApplication::exit(0);
    });
    window.connect_item(QStringLiteral("mnudecoup"), [&window] {
        BreakdownWindow dialog(window.state(), window.ui(), &window);
        dialog.exec();
    });
}

} // namespace tolka
