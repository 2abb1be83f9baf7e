#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLockFile;

namespace tolka {

struct WorkingState;
class UserInterface;
class Database;

// The database file's name in the working folder.
QString database_file_name();

// The lock file that a window of the program holds on the database at `database` for as long
// as it runs ("NAME.lock"): no file of the user's.
QString open_lock_path(const QString& database);
// Tries once, without waiting, to take `lock` (made on open_lock_path) and never takes it over
// from a program that still runs. True only when another program holds it; false when taken,
// or in a folder where no lock can be left.
bool held_elsewhere(QLockFile& lock);

// Where the program works.
struct WorkingFolder {
    QString dir;
    // The database of the application's folder when that folder is not writable and `dir`, the
    // user's documents folder, holds no database yet nor will receive one from `former_dir`: it
    // must not be left for a new, empty one (see copy_stranded_database). Empty otherwise.
    QString stranded_database;
    // The folder where earlier versions kept an installed program's files (the user's data
    // folder), when `dir` is the documents folder and that one holds a database: its files are
    // moved into `dir` (see move_working_files). Empty otherwise.
    QString former_dir;
};

// An installed program's working folder: "Tolka" in the user's documents folder as the desktop
// names it (xdg-user-dirs on Linux, the known folder on Windows), which a file manager shows.
QString documents_working_dir();
// Where earlier versions kept an installed program's files: the user's data folder
// (~/.local/share/Tolka/Tolka, %APPDATA%\Tolka\Tolka on Windows).
QString former_working_dir();

// What both programs do once their application object exists: numbers read and written through
// QLocale only (the C library's numeric locale set back to "C"), the application's names and
// version, Qt's own texts (reasons of file errors, standard buttons) in French.
void prepare_application();

// What `--version` prints: "Tolka 1.0 (Décembre 2026)".
QString version_text();

// Takes `--dir DOSSIER` or `--dir=DOSSIER` out of `args`, wherever it stands before a lone "--"
// (the last one given counts), into `dir`. Returns the French text of a wrong usage (no folder
// after it), empty when fine.
QString take_dir_option(QStringList& args, std::optional<QString>& dir);

// The working folder: `override_dir` when given (never created here: see settle_working_folder); else the application's
// folder when a file can be created in it and it is not among the installed programs (Program Files, /usr, /opt); else
// documents_working_dir(), created when needed.
WorkingFolder resolve_working_dir(const QString& application_dir, const std::optional<QString>& override_dir);

// How a program meets a working folder that needs the user's word.
enum class FolderQuestions {
    Ask,          // the application: whether to create a missing --dir folder (default No), whether
                  // to copy a stranded database
    Refuse,       // the command-line tool: a missing --dir folder is wrong usage, a stranded
                  // database a failure
    CreateFolder, // the command-line tool's commands that start a new working folder: a missing
                  // --dir folder is created; a stranded database is refused
};

enum class FolderOutcome {
    Ready,    // the folder exists (or was created); `dir` names it
    Refused,  // --dir names no folder and none was created (wrong usage); the message was shown
    Declined, // the user answered No to creating the folder
    Failed,   // the folder could not be created, the stranded database was not copied, the files
              // of the former folder could not be moved; the message was shown
};

struct SettledFolder {
    FolderOutcome outcome = FolderOutcome::Failed;
    QString dir;
};

// The working folder (resolve_working_dir) with what it asks of the user settled as
// `questions` says: a --dir folder that does not exist ("Le dossier ... n'existe pas.") and a
// database stranded in a folder that cannot be written. Nothing is created unless asked for.
// The files of the former folder are moved into the documents folder first, whatever
// `questions` says (a move refused because the documents folder holds another database is
// said, and the program goes on there).
SettledFolder settle_working_folder(const QString& application_dir, const std::optional<QString>& override_dir,
                                    FolderQuestions questions, UserInterface& ui);

// Where the stranded database is and why it cannot be used there.
QString stranded_database_text(const WorkingFolder& folder);
// The application's question about a stranded database: Yes copies it into the working folder
// and the program goes on with the copy; No ends the program. Returns whether it goes on; a
// failed copy is reported.
bool copy_stranded_database(const WorkingFolder& folder, UserInterface& ui);

// The locale's decimal separator: second character of one half written by the locale.
QChar locale_decimal_separator();
QString version_label();

enum class StartupResult {
    Ready,         // configuration loaded into the working state
    NotConfigured, // "Configuration non réalisée" was shown; the caller offers the configuration
    Failed,        // the database could not be opened or prepared; the message was shown
};

// The start-up sequence: separator, version label, database path, open (creating the file on
// first use), schema upgrade and value repairs, configuration row. A stored FINESS that breaks
// the configuration window's rule, or a stored year outside 1900..9999, is reported (the
// program goes on, so that it can be corrected, but writes no file until then).
StartupResult start_up(WorkingState& state, UserInterface& ui, const QString& working_dir);

enum class Launch {
    Run,    // configured: the program goes on (main window, command)
    Quit,   // no configuration and none made: the program ends
    Failed, // the database could not be opened or prepared; the message was shown
};

// How every front end starts: `before_opening` when given (the conversion of a database of
// the former program, which returns false to end the program, its reason shown), the start-up
// sequence, then, when there is no configuration, `configure` (the configuration window, or a
// command that makes the configuration), which returns whether the program goes on.
Launch launch(WorkingState& state, UserInterface& ui, const QString& working_dir, const std::function<bool()>& configure,
              const std::function<bool()>& before_opening = {});

struct ConfigRow {
    QString finess;
    int annee = 0;
    QString libelle;
};

// The first configuration row, if any.
std::optional<ConfigRow> read_config(Database& db);

} // namespace tolka
