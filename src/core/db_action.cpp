/*
 * Words database errors for the user and brings the working state back in step with the database
 * file. When the file has been replaced, it is reopened, its schema prepared and the configuration
 * read again, in that order.
 */
#include "core/db_action.h"

#include "core/startup.h"
#include "core/working_state.h"
#include "data/schema.h"

#include <QDir>
#include <QFileInfo>

namespace tolka {

QString db_error_text(const DbError& error)
{
    if (error.locked())
        return database_in_use_text();
    if (error.replaced())
        return error.engine_text();
    return QStringLiteral("Erreur de base de données\n") + error.engine_text();
}

void report_db_error(UserInterface& ui, const DbError& error)
{
    ui.report_failure(db_error_text(error));
}

std::optional<bool> reload_configuration(WorkingState& state, UserInterface& ui)
{
    std::optional<ConfigRow> row;
    // When the read fails, the state keeps its previous values. A successful read without a row
    // clears them, so the caller can tell failure (nullopt) from no configuration (false).
    if (!run_db_action(ui, [&] { row = read_config(state.base); }))
        return std::nullopt;
    state.finess_courant = row ? row->finess : QString();
    // The year is checked before it is narrowed to 16 bits; 0 stands for no usable year.
    state.annee_courante = row && year_valid(row->annee) ? static_cast<qint16>(row->annee) : qint16(0);
    state.libelle_etab = row ? row->libelle : QString();
    return row.has_value();
}

bool reopen_if_replaced(WorkingState& state, UserInterface& ui)
{
    // A closed database also returns true: there is nothing to reopen.
    if (!state.base.is_open() || !state.base.file_replaced())
        return true;
    const QString path = state.base.path();
    if (!QFileInfo(path).isFile()) {
        state.base.close();
        ui.report_failure(QStringLiteral("La base de données %1 a été supprimée depuis son ouverture.")
                              .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    ui.information(QStringLiteral("La base de données a été remplacée depuis son ouverture (par une restauration faite "
                                  "dans une autre fenêtre ou par tolka-cli) : la base restaurée est rouverte."));
    if (const auto problem = state.base.open(path)) {
        ui.report_failure(QStringLiteral("Impossible de rouvrir la base de données %1 : %2")
                              .arg(QDir::toNativeSeparators(path), *problem));
        return false;
    }
    if (!run_db_action(ui, [&] { prepare_schema(state.base); }))
        return false;
    const std::optional<bool> configured = reload_configuration(state, ui);
    if (configured && !*configured)
        ui.critical(QStringLiteral("Configuration non réalisée"));
    // False covers both a failed read and a missing configuration, though the database is open
    // again by then.
    return configured.value_or(false);
}

} // namespace tolka
