// The Tolka desktop application.

#include "app/main_window.h"
#include "app/qt_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "legacy/access_import.h"
#include "setup/config_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

int main(int argc, char** argv)
{
    // Must exist before any widget, and before the locale call below, which undoes one of its side
    // effects.
    QApplication app(argc, argv);
    // Creating the application set the C library's numeric locale from the environment;
    // numbers are read and written through QLocale only.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Tolka"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tolka"));
    // Qt's own texts (file choosers, standard buttons) in French, like the rest of the interface.
    QTranslator qt_texts;
    // When no French catalogue is found, Qt's texts simply stay in its built-in English.
    if (qt_texts.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt_texts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tolka : retraitements comptables et tableaux de coûts"));
    parser.addHelpOption();
    const QCommandLineOption dir_option(
        QStringLiteral("dir"), QStringLiteral("Dossier de travail (base et fichiers produits)."), QStringLiteral("DIR"));
    parser.addOption(dir_option);
    // Ends the process itself on --help or an unknown option, so nothing below runs then.
    parser.process(app);

    // Stays without a value when --dir is absent, which differs from --dir given with an empty
    // value.
    std::optional<QString> dir;
    if (parser.isSet(dir_option))
        dir = parser.value(dir_option);

    // Declared before the window, which keeps references to both, so that they are destroyed after
    // it.
    tolka::WorkingState state;
    tolka::QtUi ui;
    const tolka::WorkingFolder folder = tolka::resolve_working_dir(QCoreApplication::applicationDirPath(), dir);
    // A database reported as stranded has to be copied before launch; if the copy fails, the
    // program ends with status 1 and opens nothing.
    if (!folder.stranded_database.isEmpty() && !tolka::copy_stranded_database(folder, ui))
        return 1;
    const QString& working_dir = folder.dir;
    const auto configure = [&] { return tolka::configure_at_start_up(state, ui); };
    const auto convert = [&] { return tolka::offer_access_conversion(working_dir, ui); };
    // Only Run goes on to the main window. Quit ends with status 0, so a caller can tell it from a
    // failure.
    switch (tolka::launch(state, ui, working_dir, configure, convert)) {
    case tolka::Launch::Failed: return 1;
    case tolka::Launch::Quit: return 0;
    case tolka::Launch::Run: break;
    }

    tolka::MainWindow window(state, ui);
    window.show();
    return app.exec();
}
