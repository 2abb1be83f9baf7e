#pragma once

#include "core/user_interface.h"

namespace tolka {

// The question asked before the edits of a sub-section's record are dropped.
inline QString subsection_edits_question()
{
    return QStringLiteral("Enregistrer les modifications de cette sous-section ?");
}

// Asked when the user leaves a record whose edits were not confirmed: Yes saves through the
// window's own confirm path, No discards them, Cancel stays on the record.
inline Answer ask_unsaved_edits(UserInterface& ui, const QString& question = subsection_edits_question())
{
    return ui.ask(question, Buttons::YesNoCancel, Icon::Question);
}

// Whether the user may leave a record: at once when nothing was edited; otherwise after the
// question, Yes running `save` (the user stays when it fails), No running `discard`.
template <typename Save, typename Discard>
bool may_leave_record(UserInterface& ui, bool edited, Save&& save, Discard&& discard,
                      const QString& question = subsection_edits_question())
{
    if (!edited)
        return true;
    switch (ask_unsaved_edits(ui, question)) {
    case Answer::Yes: return save();
    case Answer::No: discard(); return true;
    default: return false;
    }
}

} // namespace tolka
