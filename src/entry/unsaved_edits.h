#pragma once

#include "app/user_interface.h"

namespace tolka {

// Asked when the user leaves a record whose edits were not confirmed: Yes saves through the
// window's own confirm path, No discards them, Cancel stays on the record.
inline Answer ask_unsaved_edits(UserInterface& ui)
{
    return ui.ask(QStringLiteral("Enregistrer les modifications de cette sous-section ?"), Buttons::YesNoCancel,
                  Icon::Question);
}

} // namespace tolka
