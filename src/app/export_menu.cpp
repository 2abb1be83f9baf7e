#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "export/export.h"
#include "export/export_dialog.h"

namespace tolka {

void wire_export_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnuexp"), [&window] {
        ExportDialog dialog(&window);
        if (dialog.exec() == QDialog::Accepted)
            export_database(window.state(), window.ui(), dialog.request());
    });
}

} // namespace tolka
