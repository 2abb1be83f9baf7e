#include "app/main_window.h"
#include "app/menu_wiring.h"
#include "core/backups.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "legacy/access_import.h"
#include "legacy/import_dialog.h"
#include "setup/breakdown_window.h"
#include "setup/config_window.h"

#include <QApplication>
#include <QDateTime>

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
    window.connect_item(QStringLiteral("mnuimport"), [&window] {
        ImportAccessDialog dialog(window.state().working_dir, &window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // The database an import merges into is kept first (a failed backup is reported and the
        // import goes on: the import itself changes nothing unless it succeeds whole).
        backup_before(window.state(), window.ui(), BackupReason::BeforeImport, QDateTime::currentDateTime());
        const ImportResult result = import_access(window.state().base, dialog.file(), window.ui(), ExistingYears::Ask);
        if (result.status == ImportStatus::Done)
            window.ui().information(result.report.text());
    });
}

} // namespace tolka
