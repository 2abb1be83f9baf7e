#pragma once

#include "core/user_interface.h"

namespace tolka {

// Message boxes, questions, the desktop's "open" and the busy pointer of the GUI.
class QtUi : public UserInterface {
public:
    using UserInterface::ask;
    using UserInterface::message;

    void message(const QString& text, Icon icon, const QString& title) override;
    Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) override;
    bool open_document(const QString& path, QString* error) override;
    void set_busy(bool busy) override;
};

} // namespace tolka
