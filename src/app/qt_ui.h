#pragma once

#include "core/user_interface.h"

#include <functional>

class QMessageBox;

namespace tolka {

// Message boxes, questions, the desktop's "open" and the busy pointer of the GUI.
class QtUi : public UserInterface {
public:
    using UserInterface::ask;
    using UserInterface::message;

    // Every window of the application gets its Alt+letter mnemonics from then on.
    QtUi();

    void message(const QString& text, Icon icon, const QString& title) override;
    Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) override;
    bool open_document(const QString& path, OpenFailure* failure) override;
    void set_busy(bool busy) override;

    // How a box gets its answer: by default it is shown modally until a button is pressed.
    // Tests put here a function that receives the real box, ready to be shown, and presses
    // one of its buttons (or closes it); the answer is read from the button pressed.
    using BoxRunner = std::function<void(QMessageBox& box)>;
    void set_box_runner(BoxRunner runner) { m_run_box = std::move(runner); }

private:
    void run(QMessageBox& box);

    BoxRunner m_run_box;
};

} // namespace tolka
