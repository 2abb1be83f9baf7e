#pragma once

#include "core/scripted_ui.h"

#include <QTextStream>

namespace tolka {

// The command-line tool's user interface: every message box's text goes to standard error,
// questions are answered from the command's options, and the exit status follows what was
// shown: 3 after a database or file failure, 2 after a refusal, a problem or an unanswered
// question, 0 otherwise; a warning, which stops nothing, changes nothing.
class CliUi : public ScriptedUi {
public:
    explicit CliUi(QTextStream& err);

    using ScriptedUi::ask;
    using ScriptedUi::message;

    void message(const QString& text, Icon icon, const QString& title) override;
    Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) override;
    bool open_document(const QString& path, OpenFailure* failure) override;
    void report_failure(const QString& text) override;
    void warning(const QString& text) override;

    // Pages are opened only when the command was given --open.
    void set_open_documents(bool open) { m_open_documents = open; }
    // A message that is not printed (nor counted): start-up's "no configuration yet" for the
    // commands that make one or need none.
    void leave_out(const QString& text) { m_left_out = text; }
    // A message whose icon does not say so but that reports a stop (the command knows).
    void flag_problem() { m_problem = true; }
    bool any_message() const { return !m_shown.isEmpty(); }
    int status() const;
    void reset_status();

private:
    // One message box's text on one line of standard error.
    void print(const QString& text);

    QTextStream& m_err;
    QString m_left_out;
    bool m_open_documents = false;
    bool m_problem = false;
    bool m_failure = false;
};

} // namespace tolka
