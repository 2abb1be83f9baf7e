#pragma once

#include "core/db_action.h"
#include "core/user_interface.h"
#include "data/database.h"

namespace tolka {

// How a save that checks the record first ended.
enum class Saving {
    Saved,   // written
    Refused, // a check of the window refused the values (its message shown); nothing written
    Reload,  // another program changed the record and the user kept its values: nothing
             // written, the window shows the record again as it now stands
    Failed,  // a database failure was reported; nothing written
};

inline QString changed_elsewhere_question()
{
    return QStringLiteral("Cette sous-section a été modifiée par un autre programme depuis son affichage. Remplacer "
                          "ses valeurs par les vôtres ?");
}

// Writes a record unless another program changed it since the window showed it: `unchanged`,
// run inside the write transaction before `write`, says whether the stored record still holds
// what the window showed. When it does not, the transaction ends and `question` is asked
// (default Non): Oui writes the window's values all the same, Non writes nothing (Reload).
template <typename Unchanged, typename Write>
Saving save_unless_changed(UserInterface& ui, Database& db, Unchanged&& unchanged, Write&& write,
                           const QString& question = changed_elsewhere_question())
{
    bool changed = false;
    if (!run_db_action(ui, [&] {
            Transaction tx(db);
            if (!unchanged()) {
                changed = true;
                return;
            }
            write();
            tx.commit();
        }))
        return Saving::Failed;
    if (!changed)
        return Saving::Saved;
    // Asked with no transaction open, so that no other program waits on this one meanwhile.
    if (ui.ask(question, Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes)
        return Saving::Reload;
    if (!run_db_action(ui, [&] {
            Transaction tx(db);
            write();
            tx.commit();
        }))
        return Saving::Failed;
    return Saving::Saved;
}

} // namespace tolka
