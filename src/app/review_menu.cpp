#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "review/controls_window.h"

namespace tolka {

void wire_review_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnucontroles"),
                        [&window] { open_controls_window(window.state(), window.ui(), &window); });
}

} // namespace tolka
