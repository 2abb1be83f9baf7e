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

// The working folder: `override_dir` when given; else the application's folder when it is
// writable; else the user's data folder, created when needed.
QString resolve_working_dir(const QString& application_dir, const std::optional<QString>& override_dir);

// The locale's decimal separator: second character of one half written by the locale.
QChar locale_decimal_separator();
QString version_label();

enum class StartupResult {
    Ready,           // configuration loaded into the working state
    NotConfigured,   // "Configuration non réalisée" was shown; the caller offers the configuration
    Failed,          // the database could not be opened or prepared; the message was shown
};

// The start-up sequence: separator, version label, database path, open (creating the file on
// first use), schema upgrade and value repairs, configuration row.
StartupResult start_up(WorkingState& state, UserInterface& ui, const QString& working_dir);

enum class Launch {
    Run,     // configured: the program goes on (main window, command)
    Quit,    // no configuration and none made: the program ends
    Failed,  // the database could not be opened or prepared; the message was shown
};

// How every front end starts: `before_opening` when given (the conversion of a database of
// the former program, which returns false to end the program, its reason shown), the start-up
// sequence, then, when there is no configuration, `configure` (the configuration window, or a
// command that makes the configuration), which returns whether the program goes on.
Launch launch(WorkingState& state, UserInterface& ui, const QString& working_dir,
              const std::function<bool()>& configure, const std::function<bool()>& before_opening = {});

struct ConfigRow {
    QString finess;
    int annee = 0;
    QString libelle;
};

// The first configuration row, if any.
std::optional<ConfigRow> read_config(Database& db);

} // namespace tolka
