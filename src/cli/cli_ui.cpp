#include "cli/cli_ui.h"

#include <QFileInfo>
#include <QProcess>

namespace tolka {

CliUi::CliUi(QTextStream& err) : m_err(err) {}

void CliUi::print(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_err << line << Qt::endl;
}

void CliUi::message(const QString& text, Icon icon, const QString& title)
{
    ScriptedUi::message(text, icon, title);
    print(text);
    if (icon == Icon::Critical || icon == Icon::Exclamation)
        m_problem = true;
}

// Every question is printed, answered by the command's options or not; one left unanswered
// stops the command.
Answer CliUi::ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button)
{
    const bool had_answer = !m_answers.isEmpty();
    const Answer answer = ScriptedUi::ask(text, buttons, icon, title, default_button);
    print(text);
    if (!had_answer)
        m_problem = true;
    return answer;
}

bool CliUi::open_document(const QString& path, QString* error)
{
    if (!m_open_documents)
        return true;
#if defined(Q_OS_WIN)
    const bool started = QProcess::startDetached(QStringLiteral("explorer.exe"), {QFileInfo(path).absoluteFilePath()});
#elif defined(Q_OS_MACOS)
    const bool started = QProcess::startDetached(QStringLiteral("open"), {path});
#else
    const bool started = QProcess::startDetached(QStringLiteral("xdg-open"), {path});
#endif
    if (started)
        m_opened << path;
    else if (error)
        *error = QStringLiteral("Aucun programme n'a pu ouvrir la page.");
    return started;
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
