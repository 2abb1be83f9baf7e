#pragma once

#include "core/user_interface.h"
#include "data/database.h"

#include <optional>
#include <utility>

namespace tolka {

struct WorkingState;

// The message shown, once, when a statement of a user action fails.
QString db_error_text(const DbError& error);
void report_db_error(UserInterface& ui, const DbError& error);

// Runs one user action. A failed statement is reported to the user and the action is
// abandoned (its transaction, if any, rolled back by its guard). Returns false then.
template <typename F>
bool run_db_action(UserInterface& ui, F&& action)
{
    try {
        std::forward<F>(action)();
        return true;
    } catch (const DbError& e) {
        report_db_error(ui, e);
        return false;
    }
}

// Reads the configuration row into the working state (an empty one when there is none).
// Returns whether there is one; nullopt when the read failed, which was reported.
std::optional<bool> reload_configuration(WorkingState& state, UserInterface& ui);

// Run before each user action of the windows: when the database file was replaced since it
// was opened (a restore made in another window), says so, opens the file now in its place and
// reloads the configuration, so that nothing is read from or written into the replaced one.
// Returns false when the action must not run: the file could not be reopened, or has no
// configuration (both said).
bool reopen_if_replaced(WorkingState& state, UserInterface& ui);

} // namespace tolka
