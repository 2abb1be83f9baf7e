/*
 * Connects the export and restore items of the menu to their commands. Each handler runs a dialog
 * first and calls the command only if the dialog was accepted, so cancelling leaves the database
 * untouched.
 */
#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "core/backups.h"
#include "core/working_state.h"
#include "export/export.h"
#include "export/export_dialog.h"
#include "export/restore.h"
#include "export/restore_dialog.h"

#include <QApplication>
#include <QDateTime>
#include <QMenu>

namespace tolka {

void wire_export_menu(MainWindow& window)
{
    window.connect_item(QStringLiteral("mnuexp"), [&window] {
        ExportDialog dialog(&window);
        if (dialog.exec() == QDialog::Accepted)
            export_database(window.state(), window.ui(), dialog.request());
    });
    window.connect_item(QStringLiteral("mnurestore"), [&window] {
        RestoreDialog dialog(list_backups(window.state().working_dir), &window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        RestoreRequest request{dialog.source(), QDateTime::currentDateTime(), {}};
        // Windows that show data of the database being replaced are closed first.
        request.before_replace = [&window] {
            const QList<QWidget*> windows = QApplication::topLevelWidgets();
            for (QWidget* other : windows) {
                // Open menus count as top-level widgets too, so they are passed over, as are
                // hidden windows. The main window must stay: it owns the connection running this
                // handler and is used again by the restore.
                if (other != &window && other->isVisible() && !qobject_cast<QMenu*>(other))
                    other->close();
            }
        };
        restore_database(window.state(), window.ui(), request);
    });
}

} // namespace tolka
