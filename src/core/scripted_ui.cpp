/*
 * Plays the part of a person at the screen: questions take their answers from a queue, and
 * messages, questions and opened paths are recorded for reading afterwards. Answers are queued
 * before the code that asks, since a question finding the queue empty gets the refusing answer at
 * once.
 */
#include "core/scripted_ui.h"

namespace tolka {

QString app_title()
{
    return QStringLiteral("Tolka");
}

void ScriptedUi::message(const QString& text, Icon icon, const QString& title)
{
    m_shown << Shown{text, icon, title, false, Answer::Ok, Answer::Ok};
}

Answer ScriptedUi::ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button)
{
    Answer answer;
    if (!m_answers.isEmpty()) {
        answer = m_answers.takeFirst();
    } else {
        // Stays set until clear(), even when later questions find an answer.
        m_unanswered = true;
        answer = (buttons == Buttons::YesNo) ? Answer::No : Answer::Cancel;
    }
    m_shown << Shown{text, icon, title, true, answer, default_button};
    return answer;
}

bool ScriptedUi::open_document(const QString& path, OpenFailure* failure)
{
    // A planned failure serves one call, and its path is not added to m_opened.
    if (m_fail_open) {
        if (failure)
            *failure = m_open_failure;
        m_fail_open = false;
        return false;
    }
    m_opened << path;
    return true;
}

void ScriptedUi::set_busy(bool busy)
{
    m_busy = busy;
    ++m_busy_changes;
}

void ScriptedUi::report_failure(const QString& text)
{
    ++m_failures;
    // Recorded as a message too, so texts() includes failures.
    message(text, Icon::Critical, app_title());
}

void ScriptedUi::script(std::initializer_list<Answer> answers)
{
    for (Answer a : answers)
        m_answers << a;
}

QStringList ScriptedUi::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

void ScriptedUi::clear()
{
    m_shown.clear();
    m_answers.clear();
    m_opened.clear();
    m_fail_open = false;
    m_unanswered = false;
    m_busy_changes = 0;
    m_failures = 0;
}

} // namespace tolka
