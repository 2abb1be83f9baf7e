#pragma once

#include <QString>

namespace tolka {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

// Error numbers of a page that could not be opened (those of the former shell, which the
// users know), unless the opener gives its own.
enum ShellOpenError { ShellFileNotFound = 2, ShellNoAssociation = 31 };

// Why a file could not be opened: the number shown after "Erreur n°" and a French description.
struct OpenFailure {
    int code = ShellNoAssociation;
    QString description;
};

// The application's title, the caption of every message box that names no other.
QString app_title();

// The button a question starts on, the one Enter presses: its first (OK or Yes), unless the
// question destroys data and starts on Cancel or No.
inline Answer first_button(Buttons buttons)
{
    return (buttons == Buttons::Ok || buttons == Buttons::OkCancel) ? Answer::Ok : Answer::Yes;
}

// How the logic reaches the user: message boxes, questions, the desktop's "open" and the
// busy pointer. The GUI shows real boxes, the CLI prints to standard error, tests script it.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual void message(const QString& text, Icon icon, const QString& title) = 0;
    virtual Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) = 0;
    // Opens a file with the desktop's default program. On failure returns false and sets
    // *failure.
    virtual bool open_document(const QString& path, OpenFailure* failure) = 0;
    virtual void set_busy(bool busy) { (void)busy; }
    // A critical message reporting a database or file failure (the CLI exits 3 on it).
    virtual void report_failure(const QString& text) { message(text, Icon::Critical, app_title()); }

    void message(const QString& text, Icon icon) { message(text, icon, app_title()); }
    Answer ask(const QString& text, Buttons buttons, Icon icon = Icon::None)
    {
        return ask(text, buttons, icon, app_title(), first_button(buttons));
    }
    Answer ask(const QString& text, Buttons buttons, Icon icon, Answer default_button)
    {
        return ask(text, buttons, icon, app_title(), default_button);
    }
    // A problem that does not stop the action (a backup that could not be written): shown as
    // any exclamation message, but the CLI's exit status stays what the action makes it.
    virtual void warning(const QString& text) { message(text, Icon::Exclamation); }
    void critical(const QString& text) { message(text, Icon::Critical); }
    void information(const QString& text) { message(text, Icon::Information); }
};

// Shows the busy pointer for its lifetime, restored on every path.
class BusyGuard {
public:
    explicit BusyGuard(UserInterface& ui) : m_ui(ui) { m_ui.set_busy(true); }
    ~BusyGuard() { m_ui.set_busy(false); }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    UserInterface& m_ui;
};

} // namespace tolka
