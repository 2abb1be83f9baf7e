#pragma once

#include <QString>

#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;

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

// Reads the first configuration row into the working state; false when there is none.
bool load_configuration(WorkingState& state);

} // namespace tolka
