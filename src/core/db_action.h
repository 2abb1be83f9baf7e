#pragma once

#include "core/user_interface.h"
#include "data/database.h"

#include <utility>

namespace tolka {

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

} // namespace tolka
