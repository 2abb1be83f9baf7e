#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "review/comparison.h"
#include "review/comparison_menu.h"
#include "review/controls_window.h"
#include "review/dashboard_window.h"

namespace tolka {

void wire_review_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnucontroles"),
                        [&window] { open_controls_window(window.state(), window.ui(), &window); });
    // The comparison writes its files and opens the page; the referential is chosen in a dialog.
    window.connect_item(QStringLiteral("mnucomparaison"),
                        [&window] { write_comparison(window.state(), window.ui(), std::nullopt, true); });
    window.connect_item(QStringLiteral("mnureferentiel"),
                        [&window] { choose_referential(window.state(), window.ui(), &window); });
    window.connect_item(QStringLiteral("mnubord"),
                        [&window] { open_dashboard_window(window.state(), window.ui(), &window); });
}

} // namespace tolka
