#pragma once

#include "core/user_interface.h"

namespace tolka {

// Asked when the user leaves a record whose edits were not confirmed: Yes saves through the
// window's own confirm path, No discards them, Cancel stays on the record.
inline Answer ask_unsaved_edits(UserInterface& ui)
{
    return ui.ask(QStringLiteral("Enregistrer les modifications de cette sous-section ?"), Buttons::YesNoCancel,
                  Icon::Question);
}

// Whether the user may leave a record: at once when nothing was edited; otherwise after the
// question, Yes running `save` (the user stays when it fails), No running `discard`.
template <typename Save, typename Discard>
bool may_leave_record(UserInterface& ui, bool edited, Save&& save, Discard&& discard)
{
    if (!edited)
        return true;
    switch (ask_unsaved_edits(ui)) {
    case Answer::Yes:
        return save();
    case Answer::No:
        discard();
        return true;
    default:
        return false;
    }
}

} // namespace tolka
