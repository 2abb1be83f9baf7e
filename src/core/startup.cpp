/*
 * Settles where the program keeps its files, then opens the database there and loads the
 * configuration into the working state. The intended order is prepare_application, take_dir_option
 * on the arguments, settle_working_folder, then launch, which runs start_up. resolve_working_dir
 * picks a folder and notes what an earlier place still holds, and settle_working_folder acts on
 * those notes by creating, moving or copying, or by stopping with an outcome. The database's file
 * name links the steps: the folder choice, the copy and the opening all take it from
 * database_file_name().
 */
#include "core/startup.h"

#include "core/backups.h"
#include "core/db_action.h"
#include "core/folder_move.h"
#include "core/text_rules.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTranslator>

#include <algorithm>
#include <clocale>

namespace tolka {

QString database_file_name()
{
    return QStringLiteral("vaviveruv2.mdb");
}

QString open_lock_path(const QString& database)
{
    return database + QStringLiteral(".lock");
}

bool held_elsewhere(QLockFile& lock)
{
    // Held as long as its program runs, however long: never taken over while that one lives.
    lock.setStaleLockTime(0);
    // error() says something about this try only once tryLock has failed, hence the order of the
    // two tests. A folder that refuses the lock file gives another error and so false. When the
    // try succeeds, the caller's object holds the lock from here on.
    return !lock.tryLock(0) && lock.error() == QLockFile::LockFailedError;
}

namespace {

// Whether a file can be created in the folder: what the permissions say is not enough (a
// read-only medium, access rules that the mode bits do not show).
bool can_create_files_in(const QString& folder)
{
    // An empty path stops here; QDir would take it for the current folder and the probe would test
    // the wrong place.
    if (!QFileInfo(folder).isDir())
        return false;
    // The probe file is removed when the object goes out of scope, so the test leaves nothing
    // behind.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tolka-XXXXXX")));
    return probe.open();
}

// Whether the folder lies among the system's installed programs: Program Files on Windows,
// /usr and /opt elsewhere. An administrator's run may write there, but its database would
// then hide from the user's own runs: an installed copy keeps its files in the user's documents.
bool installed_programs_folder(const QString& dir)
{
    // The closing slash makes the prefix tests match whole folder names: "/opt" becomes "/opt/"
    // and counts as installed, while "/optional/" does not.
    const QString folder = QDir::cleanPath(dir) + QLatin1Char('/');
#if defined(Q_OS_WIN)
    // A 32-bit process sees its own Program Files folder under the first name and the 64-bit one
    // under the third, so the three are tried. An unset variable gives an empty root, which is
    // skipped.
    for (const char* variable : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432"}) {
        const QString root = QDir::cleanPath(QDir::fromNativeSeparators(qEnvironmentVariable(variable)));
        if (!root.isEmpty() && folder.startsWith(root + QLatin1Char('/'), Qt::CaseInsensitive))
            return true;
    }
    return false;
#else
    return folder.startsWith(QLatin1String("/usr/")) || folder.startsWith(QLatin1String("/opt/"));
#endif
}

} // namespace

// Needs the application object, which becomes the translator's parent. It must also run before
// former_working_dir(), because Qt builds the user's data folder from the organization and
// application names set here.
void prepare_application()
{
    // Creating the application set the C library's numeric locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("Tolka"));
    QCoreApplication::setOrganizationName(QStringLiteral("Tolka"));
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2").arg(TOLKA_VERSION_MAJOR).arg(TOLKA_VERSION_MINOR));
    auto* qt_texts = new QTranslator(QCoreApplication::instance());
    // When the French texts are not found, the translator stays uninstalled and Qt's own texts
    // keep their source language; nothing is reported.
    if (qt_texts->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt_texts);
}

QString version_text()
{
    return QStringLiteral("Tolka %1.%2 (%3)")
        .arg(TOLKA_VERSION_MAJOR)
        .arg(TOLKA_VERSION_MINOR)
        .arg(QString::fromUtf8(TOLKA_VERSION_COMMENTS));
}

// The index moves on only past words that stay, since a removal brings the next word to the same
// place. ["--dir", "a", "x", "--dir=b", "--", "--dir"] leaves ["x", "--", "--dir"] with `dir` at
// "b". On wrong usage the faulty option is already gone from `args`, and `dir` keeps the value of
// an earlier one.
QString take_dir_option(QStringList& args, std::optional<QString>& dir)
{
    const QString name = QStringLiteral("--dir");
    for (qsizetype i = 0; i < args.size();) {
        const QString& word = args.at(i);
        if (word == QLatin1String("--"))
            break;
        QString value;
        if (word == name) {
            if (i + 1 < args.size())
                value = args.at(i + 1);
            // As the last word, "--dir" has nothing after it: size - i is 1, so one word is
            // removed instead of two, and the empty value is reported below.
            args.remove(i, std::min<qsizetype>(2, args.size() - i));
        } else if (word.startsWith(name + QLatin1Char('='))) {
            // Copied before the removal, because `word` refers to the element that removeAt takes
            // away.
            value = word.mid(name.size() + 1);
            args.removeAt(i);
        } else {
            ++i;
            continue;
        }
        if (value.isEmpty())
            return QStringLiteral("L'option --dir attend un dossier.");
        dir = value;
    }
    return {};
}

QString documents_working_dir()
{
    // An account without a documents folder gets its home folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return QDir(documents).absoluteFilePath(QStringLiteral("Tolka"));
}

QString former_working_dir()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // An empty location stays empty; passed through QDir it would become the current folder.
    return data.isEmpty() ? QString() : QDir(data).absolutePath();
}

WorkingFolder resolve_working_dir(const QString& application_dir, const std::optional<QString>& override_dir)
{
    // A folder named by the user is taken without any test, a relative one counted from the
    // current folder. Its other two fields stay empty, so nothing is moved or copied into it.
    if (override_dir)
        return {QDir(*override_dir).absolutePath(), {}, {}};
    const QFileInfo app(application_dir);
    if (!installed_programs_folder(app.absoluteFilePath()) && can_create_files_in(application_dir))
        return {app.absoluteFilePath(), {}, {}};
    WorkingFolder folder{documents_working_dir(), {}, {}};
    // The result is not looked at here: settle_working_folder checks afterwards that the folder
    // exists.
    QDir().mkpath(folder.dir);
    const auto holds_database = [](const QString& dir) {
        return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(database_file_name()));
    };
    const QString former = former_working_dir();
    // A folder is not its own former one: files would otherwise be moved onto themselves.
    if (holds_database(former) && QDir(former) != QDir(folder.dir))
        folder.former_dir = former;
    const QString there = QDir(app.absoluteFilePath()).filePath(database_file_name());
    // Decided after former_dir, on which it depends. When the former folder holds a database, that
    // one is moved and the one beside the application is not mentioned, so the two fields are
    // never both filled.
    if (QFileInfo::exists(there) && !holds_database(folder.dir) && folder.former_dir.isEmpty())
        folder.stranded_database = there;
    return folder;
}

// The folder must exist before anything is moved or copied into it, hence the order: existence,
// former files, stranded database. The first step that fails or is declined ends the sequence, and
// `dir` is filled only with Ready.
SettledFolder settle_working_folder(const QString& application_dir, const std::optional<QString>& override_dir,
                                    FolderQuestions questions, UserInterface& ui)
{
    const WorkingFolder folder = resolve_working_dir(application_dir, override_dir);
    const QString shown = QDir::toNativeSeparators(folder.dir);
    const QFileInfo info(folder.dir);
    if (info.exists() && !info.isDir()) {
        ui.critical(QStringLiteral("%1 n'est pas un dossier.").arg(shown));
        return {FolderOutcome::Refused, {}};
    }
    if (!info.exists()) {
        const QString missing = QStringLiteral("Le dossier %1 n'existe pas.").arg(shown);
        switch (questions) {
        case FolderQuestions::Refuse: ui.critical(missing); return {FolderOutcome::Refused, {}};
        case FolderQuestions::Ask:
            // A mistyped folder would otherwise start an empty year: No unless the user says so.
            if (ui.ask(missing + QStringLiteral("\nVoulez-vous le créer ?"), Buttons::YesNo, Icon::Question, Answer::No)
                != Answer::Yes)
                return {FolderOutcome::Declined, {}};
            break;
        case FolderQuestions::CreateFolder: break;
        }
        if (!QDir().mkpath(folder.dir)) {
            ui.report_failure(QStringLiteral("Impossible de créer le dossier %1.").arg(shown));
            return {FolderOutcome::Failed, {}};
        }
    }
    // Only Failed stops the program; after any other outcome of the move it goes on in the new
    // folder.
    if (!folder.former_dir.isEmpty() && move_working_files(folder.former_dir, folder.dir, ui) == MoveOutcome::Failed)
        return {FolderOutcome::Failed, {}};
    if (!folder.stranded_database.isEmpty()) {
        if (questions != FolderQuestions::Ask) {
            // No question on the command line: the user copies the database or names a folder.
            ui.report_failure(stranded_database_text(folder)
                              + QStringLiteral(" Copiez-la dans un dossier accessible en écriture et indiquez-le avec "
                                               "--dir."));
            return {FolderOutcome::Failed, {}};
        }
        if (!copy_stranded_database(folder, ui))
            return {FolderOutcome::Failed, {}};
    }
    return {FolderOutcome::Ready, folder.dir};
}

QString stranded_database_text(const WorkingFolder& folder)
{
    return QStringLiteral("La base de données %1 ne peut pas être utilisée à cet endroit : le dossier %2 n'est pas "
                          "accessible en écriture.")
        .arg(QDir::toNativeSeparators(folder.stranded_database),
             QDir::toNativeSeparators(QFileInfo(folder.stranded_database).absolutePath()));
}

// Expects stranded_database to be filled and folder.dir to exist, as settle_working_folder has
// seen to. Any answer but Yes counts as a refusal.
bool copy_stranded_database(const WorkingFolder& folder, UserInterface& ui)
{
    const QString copy = QDir(folder.dir).filePath(database_file_name());
    const Answer answer = ui.ask(stranded_database_text(folder)
                                     + QStringLiteral("\nVoulez-vous la copier dans votre dossier de travail (%1) et "
                                                      "continuer avec la copie ?")
                                           .arg(QDir::toNativeSeparators(folder.dir)),
                                 Buttons::YesNo, Icon::Question);
    if (answer != Answer::Yes)
        return false;
    QFile source(folder.stranded_database);
    // QFile::copy never overwrites, so a database that has appeared in the working folder
    // meanwhile makes the copy fail and stays untouched.
    if (!source.copy(copy)) {
        ui.report_failure(QStringLiteral("Impossible de copier la base de données dans %1 : %2")
                              .arg(QDir::toNativeSeparators(copy), source.errorString()));
        return false;
    }
    // The copy of a read-only file is read-only too; it is the user's own now.
    QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return true;
}

QChar locale_decimal_separator()
{
    // One half is exact in binary and has a single digit before the separator: a French locale
    // writes "0,5", whose character 1 is the comma. A shorter text falls back to a point.
    const QString half = QLocale().toString(1.0f / 2.0f);
    return half.size() >= 2 ? half.at(1) : QLatin1Char('.');
}

QString version_label()
{
    return QStringLiteral("Version %1.%2-%3")
        .arg(TOLKA_VERSION_MAJOR)
        .arg(TOLKA_VERSION_MINOR)
        .arg(QString::fromUtf8(TOLKA_VERSION_COMMENTS));
}

std::optional<ConfigRow> read_config(Database& db)
{
    // The order by rowid makes "first" definite when the table holds several rows: the lowest
    // rowid wins.
    Query q(db, QStringLiteral("SELECT finess, annee, libelle FROM config ORDER BY rowid"));
    q.exec();
    if (!q.next())
        return std::nullopt;
    return ConfigRow{q.value(0).toString(), q.value(1).toInt(), q.value(2).toString()};
}

StartupResult start_up(WorkingState& state, UserInterface& ui, const QString& working_dir)
{
    // These fields are set before the opening, so they are already filled when the function
    // returns early, notably for the configuration that follows NotConfigured.
    state.separateur_decimal = locale_decimal_separator();
    state.version_label = version_label();
    state.working_dir = working_dir;
    state.chemin_base = QDir(working_dir).filePath(database_file_name());
    remove_leftovers(working_dir);

    if (const auto problem = state.base.open(state.chemin_base)) {
        ui.report_failure(QStringLiteral("Impossible d'ouvrir la base de données %1 : %2")
                              .arg(QDir::toNativeSeparators(state.chemin_base), *problem));
        return StartupResult::Failed;
    }

    std::optional<ConfigRow> row;
    // The schema is prepared first, since the query that follows names columns an older database
    // may lack. `row` is filled through the captured reference.
    const bool ok = run_db_action(ui, [&] {
        prepare_schema(state.base);
        row = read_config(state.base);
    });
    // Tested before `row`: after a failed action `row` is empty too, and would pass for a missing
    // configuration.
    if (!ok)
        return StartupResult::Failed;
    if (!row) {
        ui.critical(QStringLiteral("Configuration non réalisée"));
        return StartupResult::NotConfigured;
    }
    state.finess_courant = row->finess;
    state.libelle_etab = row->libelle;
    // Values another tool may have stored: reported, never wrapped to 16 bits nor used to name
    // files (WorkingState::files_allowed).
    if (year_valid(row->annee)) {
        // The range check comes before the cast: 67562 would otherwise wrap to 2026 and look like
        // a true year.
        state.annee_courante = static_cast<qint16>(row->annee);
    } else {
        state.annee_courante = 0;
        ui.critical(stored_year_message(row->annee));
    }
    if (!finess_valid(row->finess))
        ui.critical(stored_finess_message(row->finess));
    // Reached once a configuration row is loaded, even one with a reported year or FINESS; a
    // database without configuration gets no backup here.
    daily_backup(state, ui, QDateTime::currentDateTime());
    return StartupResult::Ready;
}

Launch launch(WorkingState& state, UserInterface& ui, const QString& working_dir, const std::function<bool()>& configure,
              const std::function<bool()>& before_opening)
{
    // The default argument is an empty function, and calling one would throw, hence the first
    // test. It runs before start_up so that the database is not yet open.
    if (before_opening && !before_opening())
        return Launch::Failed;
    switch (start_up(state, ui, working_dir)) {
    case StartupResult::Failed: return Launch::Failed;
    // `configure` is called without a test, so it must hold a function. start_up is not run again
    // after it: nothing here loads the new configuration into `state`.
    case StartupResult::NotConfigured: return configure() ? Launch::Run : Launch::Quit;
    case StartupResult::Ready: break;
    }
    return Launch::Run;
}

} // namespace tolka
