/*
 * Puts the scripted interface on a terminal: message boxes become single lines on the given
 * stream, and what is shown sets two flags. status() turns the flags into the exit status, a
 * failure outranking a problem, and reset_status() clears both so that the object can serve again.
 */
#include "cli/cli_ui.h"

#include "core/desktop_open.h"

namespace tolka {

CliUi::CliUi(QTextStream& err) : m_err(err)
{
}

void CliUi::print(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_err << line << Qt::endl;
}

void CliUi::message(const QString& text, Icon icon, const QString& title)
{
    if (!m_left_out.isEmpty() && text == m_left_out)
        return;
    ScriptedUi::message(text, icon, title);
    print(text);
    if (icon == Icon::Critical || icon == Icon::Exclamation)
        m_problem = true;
}

// Every question is printed, answered by the command's options or not; one left unanswered
// stops the command.
Answer CliUi::ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button)
{
    // Read before the base class answers, since that call may use up the last queued answer.
    const bool had_answer = !m_answers.isEmpty();
    const Answer answer = ScriptedUi::ask(text, buttons, icon, title, default_button);
    print(text);
    if (!had_answer)
        m_problem = true;
    return answer;
}

bool CliUi::open_document(const QString& path, OpenFailure* failure)
{
    // Reported as a success so that the caller does not show a failure for a page nobody asked to
    // open.
    if (!m_open_documents)
        return true;
    const std::optional<OpenFailure> problem = open_with_desktop(path);
    if (!problem) {
        m_opened << path;
        return true;
    }
    if (failure)
        *failure = *problem;
    return false;
}

void CliUi::warning(const QString& text)
{
    // Goes to the base class directly: this class's message() would count the exclamation icon as
    // a problem.
    ScriptedUi::message(text, Icon::Exclamation, app_title());
    print(text);
}

void CliUi::report_failure(const QString& text)
{
    m_failure = true;
    ScriptedUi::report_failure(text);
}

int CliUi::status() const
{
    if (m_failure)
        return 3;
    if (m_problem)
        return 2;
    return 0;
}

void CliUi::reset_status()
{
    clear();
    m_problem = false;
    m_failure = false;
}

} // namespace tolka
