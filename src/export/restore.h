#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;

// A database ready to take the current one's place: extracted, checked and upgraded.
struct PreparedRestore {
    QString staged; // the checked copy, in the working folder
    QDateTime date; // of the archive's entry, or of the backup
};

// Extracts the database of an export archive (single .zip, or the last volume of a split
// set) or copies a backup file, to `staged`, and checks it: CRC-32 of the entry, an SQLite
// database with the application's tables, integrity check, and the start-up upgrade run
// on the copy. Returns the French reason of a refusal; `staged` is then removed.
std::optional<QString> prepare_restore(const QString& source, const QString& staged, QDateTime* date);

enum class RestoreStatus { Restored, Refused, Declined, Failed };

struct RestoreResult {
    RestoreStatus status = RestoreStatus::Refused;
    QString backup; // the backup of the database that was replaced
};

struct RestoreRequest {
    QString source;
    QDateTime now;                        // names the backup of the current database
    std::function<void()> before_replace; // closes every window that shows the database
};

// Restores an archive or a backup: the checks first ("Restauration impossible : <raison>."
// and nothing changes on any failure), then the question (default No), then the current
// database saved as a backup, the checked copy put in its place in one rename, the
// connection reopened and the working state reloaded from its configuration.
RestoreResult restore_database(WorkingState& state, UserInterface& ui, const RestoreRequest& request);

} // namespace tolka
