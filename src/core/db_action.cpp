/*
 * Turns a database error into one user message, with a separate text when the database is locked.
 */
#include "core/db_action.h"

namespace tolka {

QString db_error_text(const DbError& error)
{
    if (error.locked())
        return database_in_use_text();
    return QStringLiteral("Erreur de base de données\n") + error.engine_text();
}

void report_db_error(UserInterface& ui, const DbError& error)
{
    ui.report_failure(db_error_text(error));
}

} // namespace tolka
