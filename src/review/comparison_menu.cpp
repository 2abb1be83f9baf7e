/*
 * Asks the user for a referential file, loads it through the database connection of the working
 * state and announces the number of rows; cancelling the file dialog ends the action before any
 * load.
 */
#include "review/comparison_menu.h"

#include "core/user_interface.h"
#include "core/working_state.h"
#include "review/referential.h"

#include <QFileDialog>

namespace tolka {

void choose_referential(WorkingState& state, UserInterface& ui, QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Charger un référentiel"), state.working_dir,
                                                      QStringLiteral("Référentiels (*.csv *.txt);;Tous les fichiers (*)"));
    if (path.isEmpty())
        return;
    // Without a row count, no success message appears.
    if (const std::optional<qsizetype> rows = load_referential_file(state.base, ui, path))
        ui.information(QStringLiteral("Référentiel chargé : %1 lignes.").arg(*rows));
}

} // namespace tolka
