// tolka-cli: the command-line front end, for batch use, scripts and tests.

#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "legacy/access_import.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <memory>

namespace tolka {

bool take_flag(QStringList& args, const QString& name)
{
    return args.removeAll(name) > 0;
}

std::optional<QString> take_option(QStringList& args, const QString& name, bool* missing_value)
{
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= args.size()) {
        if (missing_value)
            *missing_value = true;
        args.removeAt(i);
        return std::nullopt;
    }
    const QString value = args.at(i + 1);
    args.remove(i, 2);
    return value;
}

} // namespace tolka

namespace {

void print_help(QTextStream& out, const QList<tolka::CliCommand>& commands)
{
    out << "Usage : tolka-cli [--dir DOSSIER] COMMANDE [ARGUMENTS]" << Qt::endl;
    out << "Commandes :" << Qt::endl;
    for (const tolka::CliCommand& c : commands)
        out << "  " << c.usage << Qt::endl;
    out << "Codes de sortie : 0 succès, 1 usage incorrect, 2 refus ou problème signalé, "
           "3 échec de la base de données ou d'un fichier."
        << Qt::endl;
}

// Only the PDF document needs Qt's GUI part (its fonts and painter); every other command starts
// without it and its platform plugin. Any argument "pdf" counts, wherever it stands.
bool needs_gui(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "pdf") == 0)
            return true;
    return false;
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

} // namespace

int main(int argc, char** argv)
{
    // The PDF document is laid out with Qt's fonts and painter, which want a GUI application;
    // the tool shows no window, so it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_default_handler = qInstallMessageHandler(quiet_handler);
    std::unique_ptr<QCoreApplication> app;
    if (needs_gui(argc, argv))
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Tolka"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tolka"));
    // Qt's own texts (reasons of file errors) in French, like every message of the tool.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_texts);

    QTextStream out(stdout);
    QTextStream err(stderr);

    QList<tolka::CliCommand> commands;
    tolka::add_setup_commands(commands);
    tolka::add_breakdown_commands(commands);
    tolka::add_tables_commands(commands);
    tolka::add_staff_commands(commands);
    tolka::add_export_commands(commands);
    tolka::add_legacy_commands(commands);
    tolka::add_handover_commands(commands);
    tolka::add_balance_commands(commands);

    QStringList args = QCoreApplication::arguments().mid(1);
    bool missing = false;
    const std::optional<QString> dir = tolka::take_option(args, QStringLiteral("--dir"), &missing);
    if (missing) {
        err << "L'option --dir attend un dossier." << Qt::endl;
        return tolka::CliUsage;
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        print_help(args.isEmpty() ? err : out, commands);
        return args.isEmpty() ? tolka::CliUsage : tolka::CliOk;
    }

    const QString name = args.takeFirst();
    const tolka::CliCommand* command = nullptr;
    for (const tolka::CliCommand& c : commands)
        if (c.name == name)
            command = &c;
    if (!command) {
        err << "Commande inconnue : " << name << Qt::endl;
        print_help(err, commands);
        return tolka::CliUsage;
    }

    tolka::WorkingState state;
    tolka::CliUi ui(err);
    const tolka::WorkingFolder folder = tolka::resolve_working_dir(QCoreApplication::applicationDirPath(), dir);
    if (!folder.stranded_database.isEmpty()) {
        // No question on the command line: the user copies the database or names a folder.
        ui.report_failure(tolka::stranded_database_text(folder)
                          + QStringLiteral(" Copiez-la dans un dossier accessible en écriture et indiquez-le avec --dir."));
        return tolka::CliFailure;
    }
    const QString& working_dir = folder.dir;
    if (command->runs_before_startup && command->runs_before_startup(args)) {
        state.working_dir = working_dir;
        tolka::CliContext context{state, ui, out, err, args};
        const int status = command->before_startup(context);
        out.flush();
        err.flush();
        return status;
    }
    // Without a configuration, only the command that makes it goes on.
    const auto configure = [&] {
        // An Access file of an earlier conversion beside a database without configuration.
        if (const QString note = tolka::pending_access_note(working_dir); !note.isEmpty())
            ui.information(note);
        return !command->needs_configuration;
    };
    switch (tolka::launch(state, ui, working_dir, configure)) {
    case tolka::Launch::Failed: return tolka::CliFailure;
    case tolka::Launch::Quit: return tolka::CliProblem;
    case tolka::Launch::Run: break;
    }
    // What start-up reported of the stored configuration (none yet, a FINESS or a year to
    // correct) is what `config` makes or corrects: it does not count against it.
    if (!command->needs_configuration)
        ui.reset_status();
    tolka::CliContext context{state, ui, out, err, args};
    const int status = command->run(context);
    out.flush();
    err.flush();
    return status;
}
