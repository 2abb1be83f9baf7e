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
    QDateTime written; // the file's time of writing
};

// Why the backup was made, as the list of backups says it: "quotidienne", "avant une
// restauration", ...
QString backup_reason_text(BackupReason reason);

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
// when that name is taken), its time of writing `now`. A failed copy leaves no file. Never
// throws.
BackupOutcome make_backup(Database& db, const QString& working_dir, BackupReason reason, const QDateTime& now);

// Removes what is no longer kept: daily backups beyond the ten written last, other backups
// written more than 90 days ago; never `just_made`. Ranked by time of writing, not by name,
// and wary of a clock that moved: a backup written after `now` (under a clock since set back)
// is kept and not counted, and the 90 days count from `now` or, when it is later, from a day
// after the last other backup was written (under a clock set ahead, nothing looks old).
void prune_backups(const QString& working_dir, const QDateTime& now, const QString& just_made = QString());

// The temporary names that the restore and the export give their staged copies in the
// working folder: the restore's one file, the prefix of the export's.
QString restore_staging_name();
QString export_staging_prefix();

// Removes what an interrupted run of the program left in the working folder and its backups
// folder under the program's own temporary names (a cut backup, the staged copy of a restore
// or an export, a generated file not yet in place), once nothing has written to it for ten
// minutes (a run still working on its own is left alone).
void remove_leftovers(const QString& working_dir);

// "La sauvegarde automatique de la base n'a pas pu être écrite : <reason>" style message.
QString backup_failure_text(const QString& problem);

// Makes the day's backup when none was made on that day yet, then prunes. A failure is
// reported to the user once, as a warning; the work goes on.
void daily_backup(WorkingState& state, UserInterface& ui, const QDateTime& now);

// A backup made before an operation that rewrites many rows; a failure is reported once,
// the operation goes on. Returns the backup written, empty on failure.
QString backup_before(WorkingState& state, UserInterface& ui, BackupReason reason, const QDateTime& now);

} // namespace tolka
