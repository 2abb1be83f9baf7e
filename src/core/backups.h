#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;
class UserInterface;
struct WorkingState;

// Why a backup was made; it decides how long the backup is kept.
enum class BackupReason {
    Daily,          // first start of the day: the last ten are kept
    BeforeRestore,  // the database a restore replaced: kept 90 days
    BeforeImport,   // the database an import merged into: kept 90 days
    BeforeYearCopy, // before a year takes the previous year's breakdown: kept 90 days
};

struct BackupInfo {
    QString path;
    QDateTime made; // local time, from the file's name
    qint64 size = 0;
    BackupReason reason = BackupReason::Daily;
};

// The working folder's "sauvegardes" subfolder.
QString backups_dir(const QString& working_dir);
// "vaviveruv2.AAAA-MM-JJ_HHMMSS.mdb" for a backup made at `when`.
QString backup_file_name(const QDateTime& when);

// The backups of the folder, newest first. Files that do not follow the naming are ignored.
QList<BackupInfo> list_backups(const QString& working_dir);

struct BackupOutcome {
    QString path;                   // the backup written
    std::optional<QString> problem; // French reason when it could not be written
};

// Writes a consistent copy of the open database (every committed transaction, whatever
// other connections do) into the backups folder, under the name of `now` (a second later
// when that name is taken). A failed copy leaves no file. Never throws.
BackupOutcome make_backup(Database& db, const QString& working_dir, BackupReason reason, const QDateTime& now);

// Removes what is no longer kept: daily backups beyond the ten newest, other backups older
// than 90 days.
void prune_backups(const QString& working_dir, const QDateTime& now);

// "La sauvegarde automatique de la base n'a pas pu être écrite : <reason>" style message.
QString backup_failure_text(const QString& problem);

// Makes the day's backup when none was made on that day yet, then prunes. A failure is
// reported to the user once, as a warning; the work goes on.
void daily_backup(WorkingState& state, UserInterface& ui, const QDateTime& now);

// A backup made before an operation that rewrites many rows; a failure is reported once,
// the operation goes on. Returns the backup written, empty on failure.
QString backup_before(WorkingState& state, UserInterface& ui, BackupReason reason, const QDateTime& now);

} // namespace tolka
