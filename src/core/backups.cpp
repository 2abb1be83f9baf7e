/*
 * Makes dated copies of the database in a subfolder of the working folder and deletes those that
 * have aged out. A copy is written under a temporary name, marked with its reason, given its time
 * of writing and only then renamed; pruning follows a successful copy. The folder is the only
 * record kept: the date is read back from the file name, the reason from the SQLite header and the
 * age from the modification time. The code that writes these three and the code that reads them
 * must therefore change together.
 */
#include "core/backups.h"

#include "core/staged_file.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "data/snapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cstdlib>

namespace tolka {

namespace {

constexpr int kept_daily = 10;
constexpr int kept_days = 90;
constexpr qint64 leftover_idle_seconds = 10 * 60;
const QString partial_suffix = QStringLiteral(".partiel");
// SQLite keeps the application id at byte 68 of the file header, as four big-endian bytes, so
// reason_of can read it without opening a connection.
constexpr qint64 application_id_offset = 68;

// The reason travels in the copy's SQLite header (its application id), so that the file
// name keeps its plain date and nothing beside the backup can get lost. A daily backup
// keeps the database's own id, 0.
quint32 reason_id(BackupReason reason)
{
    switch (reason) {
    case BackupReason::Daily: return 0;
    case BackupReason::BeforeRestore: return 0x544B5253;  // "TKRS"
    case BackupReason::BeforeImport: return 0x544B494D;   // "TKIM"
    case BackupReason::BeforeYearCopy: return 0x544B5952; // "TKYR"
    }
    return 0;
}

BackupReason reason_of(const QString& path)
{
    // A file that cannot be opened or is too short counts as daily, so it is pruned by number and
    // not by age.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(application_id_offset))
        return BackupReason::Daily;
    const QByteArray b = file.read(4);
    if (b.size() != 4)
        return BackupReason::Daily;
    // The bytes 54 4B 52 53 give 0x544B5253, a backup made before a restore. The uchar casts
    // matter where char is signed: a byte of 0x80 or more would otherwise spread its sign over the
    // higher bits.
    const quint32 id = (quint32(uchar(b[0])) << 24) | (quint32(uchar(b[1])) << 16) | (quint32(uchar(b[2])) << 8)
                       | quint32(uchar(b[3]));
    // A new reason needs its own non-zero id in reason_id and a place in this list; without them
    // its copies read back as daily.
    for (BackupReason r : {BackupReason::BeforeRestore, BackupReason::BeforeImport, BackupReason::BeforeYearCopy}) {
        if (id == reason_id(r))
            return r;
    }
    return BackupReason::Daily;
}

// Sets the application id of a closed copy through a connection of its own.
std::optional<QString> mark_copy(const QString& path, quint32 id)
{
    // Qt's connections are registered by name, and adding one under a name in use replaces it; the
    // UUID keeps this one apart from the others.
    const QString name = QStringLiteral("tolka-backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> problem;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which must not be called while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA application_id = %1").arg(qint32(id))))
                problem = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

const QRegularExpression& name_pattern()
{
    // Anchored at both ends, so a name still ending in ".partiel" does not match. Only the digits
    // are checked: a month 13 passes here and is dropped by list_backups when the date proves
    // invalid.
    static const QRegularExpression pattern(QStringLiteral("^vaviveruv2\\.(\\d{4}-\\d{2}-\\d{2}_\\d{6})\\.mdb$"));
    return pattern;
}

} // namespace

QString backup_reason_text(BackupReason reason)
{
    switch (reason) {
    case BackupReason::Daily: return QStringLiteral("quotidienne");
    case BackupReason::BeforeRestore: return QStringLiteral("avant une restauration");
    case BackupReason::BeforeImport: return QStringLiteral("avant une importation");
    case BackupReason::BeforeYearCopy: return QStringLiteral("avant la copie d'un exercice");
    }
    return {};
}

QString backups_dir(const QString& working_dir)
{
    return QDir(working_dir).filePath(QStringLiteral("sauvegardes"));
}

QString backup_file_name(const QDateTime& when)
{
    return QStringLiteral("vaviveruv2.") + when.toString(QStringLiteral("yyyy-MM-dd_HHmmss")) + QStringLiteral(".mdb");
}

QList<BackupInfo> list_backups(const QString& working_dir)
{
    QList<BackupInfo> found;
    const QDir dir(backups_dir(working_dir));
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const auto match = name_pattern().match(file.fileName());
        if (!match.hasMatch())
            continue;
        const QDateTime made = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd_HHmmss"));
        if (!made.isValid())
            continue;
        found << BackupInfo{file.absoluteFilePath(), made, file.size(), reason_of(file.absoluteFilePath()),
                            file.lastModified()};
    }
    std::sort(found.begin(), found.end(), [](const BackupInfo& a, const BackupInfo& b) { return a.made > b.made; });
    return found;
}

BackupOutcome make_backup(Database& db, const QString& working_dir, BackupReason reason, const QDateTime& now)
{
    const QString folder = backups_dir(working_dir);
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("le dossier %1 ne peut pas être créé").arg(QDir::toNativeSeparators(folder))};
    if (db.transaction_depth() > 0)
        return {{}, QStringLiteral("une opération est en cours sur la base")};

    // If 10:15:30 is taken, the name moves to 10:15:31, and so on until one is free. Only the name
    // moves; the time of writing set below stays `now`.
    QDateTime when = now;
    QString target = QDir(folder).filePath(backup_file_name(when));
    while (QFileInfo::exists(target)) {
        when = when.addSecs(1);
        target = QDir(folder).filePath(backup_file_name(when));
    }
    // Written under a temporary name and renamed once whole, so that a cut copy is never
    // taken for a backup.
    const QString partial = target + partial_suffix;
    QFile::remove(partial);
    try {
        snapshot_database(db, partial);
    } catch (const DbError& e) {
        QFile::remove(partial);
        return {{}, e.engine_text()};
    }
    // Done before the time is set and the file renamed: writing the id changes the modification
    // time, and a copy seen under its final name must already carry its reason.
    if (const quint32 id = reason_id(reason); id != 0) {
        if (auto problem = mark_copy(partial, id)) {
            QFile::remove(partial);
            return {{}, *problem};
        }
    }
    // Its time of writing is the program's present, whatever the clock said to the system.
    {
        // setFileTime needs an open file, and the block closes it before the rename. If it cannot
        // be opened, the backup is still kept, with the system's time.
        QFile written(partial);
        if (written.open(QIODevice::ReadWrite))
            written.setFileTime(now, QFileDevice::FileModificationTime);
    }
    // QFile::rename does not overwrite: if another run took the name since the loop above, this
    // backup fails and the other one stays.
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return {{}, QStringLiteral("le fichier %1 ne peut pas être écrit").arg(QDir::toNativeSeparators(target))};
    }
    return {target, std::nullopt};
}

void prune_backups(const QString& working_dir, const QDateTime& now, const QString& just_made)
{
    QList<BackupInfo> backups = list_backups(working_dir);
    const QFileInfo made(just_made);
    const auto is_just_made = [&](const BackupInfo& b) { return !just_made.isEmpty() && QFileInfo(b.path) == made; };
    // list_backups sorts by the date in the name; pruning needs the order of writing, newest
    // first, both for the reference below and for counting the daily copies.
    std::sort(backups.begin(), backups.end(),
              [](const BackupInfo& a, const BackupInfo& b) { return a.written > b.written; });
    // With the clock wrongly at June 2030 and the last other backup written on 1 March 2024, the
    // reference is 2 March 2024 and the limit 3 December 2023. The copy just made is passed over
    // because it bears the clock's own time and would hide the gap.
    QDateTime reference = now;
    for (const BackupInfo& b : backups) {
        if (!is_just_made(b)) {
            reference = std::min(now, b.written.addDays(1));
            break;
        }
    }
    const QDateTime limit = reference.addDays(-kept_days);
    int daily = 0;
    for (const BackupInfo& backup : backups) {
        // Skipped before the count, so a copy dated in the future does not use up one of the ten
        // daily places.
        if (backup.written > now)
            continue;
        // The counter advances for daily copies only. The one just made is counted too, so nine
        // earlier ones stay beside it and the next is removed.
        const bool keep = backup.reason == BackupReason::Daily ? ++daily <= kept_daily : backup.written >= limit;
        if (!keep && !is_just_made(backup))
            QFile::remove(backup.path);
    }
}

QString restore_staging_name()
{
    return QStringLiteral(".vaviveruv2.restauration.mdb");
}

QString export_staging_prefix()
{
    return QStringLiteral(".tolka-export-");
}

void remove_leftovers(const QString& working_dir)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto remove_idle = [&](const QDir& folder, const QString& name) {
        const QFileInfo file(folder.filePath(name));
        // The absolute value lets a file dated ahead of the clock go as well: one hour ahead is
        // 3600 seconds, over the limit of 600. Without it, such a file would stay until the clock
        // had passed its date.
        if (file.isFile() && std::abs(file.lastModified().secsTo(now)) > leftover_idle_seconds)
            QFile::remove(file.absoluteFilePath());
    };
    const QDir backups(backups_dir(working_dir));
    for (const QString& name : backups.entryList(QDir::Files | QDir::Hidden)) {
        // The ending is cut first and checked afterwards, so both tests below are needed: a name
        // with some other ending could still be cut to something that looks like a backup.
        QString backup = name;
        backup.chop(partial_suffix.size());
        if (name.endsWith(partial_suffix) && name_pattern().match(backup).hasMatch())
            remove_idle(backups, name);
    }
    const QDir working(working_dir);
    // Hidden files must be listed, since the staging names of the restore and the export begin
    // with a dot.
    for (const QString& name : working.entryList(QDir::Files | QDir::Hidden)) {
        if (name == restore_staging_name() || name.startsWith(export_staging_prefix()) || !staged_final_name(name).isEmpty())
            remove_idle(working, name);
    }
}

QString backup_failure_text(const QString& problem)
{
    return QStringLiteral("La sauvegarde de la base n'a pas pu être écrite : %1.").arg(problem);
}

void daily_backup(WorkingState& state, UserInterface& ui, const QDateTime& now)
{
    const QList<BackupInfo> backups = list_backups(state.working_dir);
    // The day comes from the file's name, and copies made for another reason do not count. After a
    // failed attempt nothing is listed, so the next call tries again.
    const bool done_today = std::any_of(backups.cbegin(), backups.cend(), [&](const BackupInfo& b) {
        return b.reason == BackupReason::Daily && b.made.date() == now.date();
    });
    if (done_today)
        return;
    backup_before(state, ui, BackupReason::Daily, now);
}

QString backup_before(WorkingState& state, UserInterface& ui, BackupReason reason, const QDateTime& now)
{
    const BackupOutcome outcome = make_backup(state.base, state.working_dir, reason, now);
    // Returning before the pruning means that a failed backup never costs an older one.
    if (outcome.problem) {
        ui.warning(backup_failure_text(*outcome.problem));
        return {};
    }
    prune_backups(state.working_dir, now, outcome.path);
    return outcome.path;
}

} // namespace tolka
