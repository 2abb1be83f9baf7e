#pragma once

#include "core/user_interface.h"

#include <QList>
#include <QStringList>

namespace tolka {

// A user interface that records what was shown and answers questions from a script.
// Used by the tests and, through CliUi, by the command-line tool.
class ScriptedUi : public UserInterface {
public:
    struct Shown {
        QString text;
        Icon icon;
        QString title;
        bool question;
        Answer answer;
        Answer default_button; // of a question
    };

    using UserInterface::ask;
    using UserInterface::message;

    void message(const QString& text, Icon icon, const QString& title) override;
    Answer ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button) override;
    bool open_document(const QString& path, OpenFailure* failure) override;
    void set_busy(bool busy) override;
    void report_failure(const QString& text) override;
    int failures() const { return m_failures; }

    // Answers given, in order, to the next questions. A question with no scripted answer is
    // recorded as unanswered and answered Cancel (or No when Cancel is not offered).
    void script(std::initializer_list<Answer> answers);
    void push_answer(Answer answer) { m_answers << answer; }
    void fail_next_open(const QString& reason, int code = ShellNoAssociation)
    {
        m_open_failure = {code, reason};
        m_fail_open = true;
    }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString last_text() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    bool unanswered_question() const { return m_unanswered; }
    const QStringList& opened() const { return m_opened; }
    bool busy() const { return m_busy; }
    int busy_changes() const { return m_busy_changes; }
    void clear();

protected:
    QList<Shown> m_shown;
    QList<Answer> m_answers;
    QStringList m_opened;
    OpenFailure m_open_failure;
    bool m_fail_open = false;
    bool m_unanswered = false;
    bool m_busy = false;
    int m_busy_changes = 0;
    int m_failures = 0;
};

} // namespace tolka
