// The Tolka desktop application.

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "legacy/access_import.h"
#include "setup/config_window.h"

#include <QApplication>
#include <QTextStream>

namespace {

void print_help(QTextStream& out)
{
    out << "Usage : tolka [--dir DOSSIER]" << Qt::endl;
    out << "Tolka : retraitements comptables et tableaux de coûts" << Qt::endl;
    out << "Options :" << Qt::endl;
    out << "  --dir DOSSIER   dossier de travail (base et fichiers produits)" << Qt::endl;
    out << "  --version       affiche la version" << Qt::endl;
    out << "  --help          affiche cette aide" << Qt::endl;
}

// What the command line asks besides the working folder: the help, the version, or nothing
// (-1). Read before the application exists, so that they need no display; Qt's own options
// (-platform, -style...) are left to it.
int answer_options(QStringList args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    std::optional<QString> dir;
    if (const QString problem = tolka::take_dir_option(args, dir); !problem.isEmpty()) {
        err << problem << Qt::endl;
        print_help(err);
        return 1;
    }
    for (const QString& word : std::as_const(args)) {
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            print_help(out);
            return 0;
        }
        if (word == QLatin1String("--version")) {
            out << tolka::version_text() << Qt::endl;
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    if (const int status = answer_options(words); status >= 0)
        return status;

    QApplication app(argc, argv);
    tolka::prepare_application();

    // The folder as the application read it (on Windows, in the full character set).
    QStringList args = QCoreApplication::arguments().mid(1);
    std::optional<QString> dir;
    tolka::take_dir_option(args, dir);

    tolka::WorkingState state;
    tolka::QtUi ui;
    const tolka::SettledFolder folder = tolka::settle_working_folder(QCoreApplication::applicationDirPath(), dir,
                                                                     tolka::FolderQuestions::Ask, ui);
    switch (folder.outcome) {
    case tolka::FolderOutcome::Ready: break;
    case tolka::FolderOutcome::Declined: return 0;
    case tolka::FolderOutcome::Refused:
    case tolka::FolderOutcome::Failed: return 1;
    }
    const auto configure = [&] { return tolka::configure_at_start_up(state, ui); };
    const auto convert = [&] { return tolka::offer_access_conversion(folder.dir, ui); };
    switch (tolka::launch(state, ui, folder.dir, configure, convert)) {
    case tolka::Launch::Failed: return 1;
    case tolka::Launch::Quit: return 0;
    case tolka::Launch::Run: break;
    }

    tolka::MainWindow window(state, ui);
    window.show();
    return app.exec();
}
