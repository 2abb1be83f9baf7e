#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;
class Database;

// The database file's name in the working folder.
QString database_file_name();

// Where the program works.
struct WorkingFolder {
    QString dir;
    // The database of the application's folder when that folder is not writable and `dir`, the
    // user's data folder, holds no database yet: it must not be left for a new, empty one
    // (see copy_stranded_database). Empty otherwise.
    QString stranded_database;
};

// The working folder: `override_dir` when given; else the application's folder when a file can
// be created in it and it is not among the installed programs (Program Files, /usr, /opt);
// else the user's data folder (%APPDATA%\Tolka\Tolka on Windows), created when needed.
WorkingFolder resolve_working_dir(const QString& application_dir, const std::optional<QString>& override_dir);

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
