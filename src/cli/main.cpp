// tolka-cli: the command-line front end, for batch use, scripts and tests.

#include "cli/cli_ui.h"
#include "cli/command_line.h"
#include "core/staged_file.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "legacy/access_import.h"

#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Standard output as the command's output is written to it: every failed write is kept (a full
// disk, a closed pipe, a closed descriptor), so that the command exits 3 instead of 0.
class Output : public QIODevice {
public:
    Output() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    int error() const { return m_error; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        if (m_error != 0)
            return -1;
        tolka::FileOps plain;
        if (!plain.write(1, data, size)) {
            m_error = errno != 0 ? errno : EIO;
            return -1;
        }
        return size;
    }

private:
    int m_error = 0;
};

// A standard descriptor that the caller closed gets /dev/null opened read-only in its place:
// no file the command opens takes its number (a page would receive the output), and writing to
// it still fails.
void hold_closed_descriptors()
{
#ifndef Q_OS_WIN
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int held = ::open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) {
                dup2(held, fd);
                ::close(held);
            }
        }
    }
    // A reader that went away makes a write fail (EPIPE) instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

QStringList local_words(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words;
}

// Qt warns when the session has no runtime folder, which a command-line tool does not need:
// that line would read as one of the command's messages.
QtMessageHandler g_default_handler = nullptr;

void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    g_default_handler(type, context, text);
}

// What the command line asks for, once the application exists.
int run(const tolka::CommandLine& line, const QList<tolka::CliCommand>& commands, QTextStream& out, QTextStream& err)
{
    using Action = tolka::CommandLine::Action;
    switch (line.action) {
    case Action::Usage: err << line.text << Qt::endl; return tolka::CliUsage;
    case Action::Help: out << tolka::help_text(commands) << Qt::endl; return tolka::CliOk;
    case Action::CommandHelp: out << line.text << Qt::endl; return tolka::CliOk;
    case Action::Version: out << tolka::version_text() << Qt::endl; return tolka::CliOk;
    case Action::Run: break;
    }
    const tolka::CliCommand& command = *line.command;
    const tolka::CliStart start = command.start_for ? command.start_for(line.arguments) : command.start;

    tolka::WorkingState state;
    tolka::CliUi ui(err);
    const tolka::SettledFolder folder = tolka::settle_working_folder(
        QCoreApplication::applicationDirPath(), line.dir,
        start == tolka::CliStart::NewFolder ? tolka::FolderQuestions::CreateFolder : tolka::FolderQuestions::Refuse, ui);
    switch (folder.outcome) {
    case tolka::FolderOutcome::Ready: break;
    case tolka::FolderOutcome::Refused:
    case tolka::FolderOutcome::Declined: return tolka::CliUsage;
    case tolka::FolderOutcome::Failed: return tolka::CliFailure;
    }
    tolka::CliContext context{state, ui, out, err, line.arguments, line.options, line.usage_line};
    if (start == tolka::CliStart::BeforeStartUp) {
        state.working_dir = folder.dir;
        return command.run(context);
    }
    // Without a configuration, only the commands that need none go on; those do not say that
    // there is none (`config` is making it).
    if (start != tolka::CliStart::Configured)
        ui.leave_out(QStringLiteral("Configuration non réalisée"));
    const auto configure = [&] {
        // An Access file of an earlier conversion beside a database without configuration.
        if (const QString note = tolka::pending_access_note(folder.dir); !note.isEmpty())
            ui.information(note);
        return start != tolka::CliStart::Configured;
    };
    switch (tolka::launch(state, ui, folder.dir, configure)) {
    case tolka::Launch::Failed: return tolka::CliFailure;
    case tolka::Launch::Quit: return tolka::CliProblem;
    case tolka::Launch::Run: break;
    }
    // What start-up reported of the stored configuration (none yet, a FINESS or a year to
    // correct) is what `config` makes or corrects: it does not count against it.
    if (start != tolka::CliStart::Configured)
        ui.reset_status();
    return command.run(context);
}

} // namespace

int main(int argc, char** argv)
{
    hold_closed_descriptors();
    const QList<tolka::CliCommand> commands = tolka::registered_commands();
    // Only the documents laid out with Qt's fonts and painter (the PDF) need its GUI part; the
    // tool shows no window, so it always uses the offscreen platform, whatever the session's.
    const tolka::CommandLine first_look = tolka::read_command_line(local_words(argc, argv), commands);
    const bool gui = first_look.action == tolka::CommandLine::Action::Run && first_look.command->needs_gui;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_default_handler = qInstallMessageHandler(quiet_handler);
    std::unique_ptr<QCoreApplication> app;
    if (gui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    tolka::prepare_application();

    Output output;
    QTextStream out(&output);
    QTextStream err(stderr);
    // Read again as the application read the words (on Windows, in the full character set).
    const tolka::CommandLine line = tolka::read_command_line(QCoreApplication::arguments().mid(1), commands);
    int status = run(line, commands, out, err);
    out.flush();
    if (output.error() != 0) {
        err << QStringLiteral("Erreur n° %1 : %2 La sortie de la commande n'a pas pu être écrite.")
                   .arg(output.error())
                   .arg(tolka::file_error_description(output.error()))
            << Qt::endl;
        status = tolka::CliFailure;
    }
    err.flush();
    return status;
}
