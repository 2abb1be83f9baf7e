/*
 * Keeps dated copies of the open database in a subfolder of the working folder and removes those
 * no longer kept. daily_backup looks through the existing copies and, when the day has none, goes
 * through backup_before, which calls make_backup and then prune_backups. No index is kept:
 * list_backups rebuilds the list each time from the folder, taking the time from the file name and
 * the reason from the SQLite header. Marking a copy therefore comes before its final rename, and
 * the name format and the pattern that reads it must change together.
 */
#include "core/backups.h"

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

namespace tolka {

namespace {

constexpr int kept_daily = 10;
constexpr int kept_days = 90;
constexpr qint64 application_id_offset = 68;

// The reason travels in the copy's SQLite header (its application id), so that the file
// name keeps its plain date and nothing beside the backup can get lost. A daily backup
// keeps the database's own id, 0.
quint32 reason_id(BackupReason reason)
{
    // No default case, so that a compiler can warn about a reason left out. A new reason also has
    // to join the list in reason_of, or its copies read back as Daily and are pruned by count.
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
    // Reads the four header bytes directly, without opening the copy in SQLite. They are stored
    // high byte first: 54 4B 49 4D gives 0x544B494D, BeforeImport. A file that cannot be read, is
    // too short or bears another id counts as Daily.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(application_id_offset))
        return BackupReason::Daily;
    const QByteArray b = file.read(4);
    if (b.size() != 4)
        return BackupReason::Daily;
    const quint32 id = (quint32(uchar(b[0])) << 24) | (quint32(uchar(b[1])) << 16) | (quint32(uchar(b[2])) << 8)
                       | quint32(uchar(b[3]));
    for (BackupReason r : {BackupReason::BeforeRestore, BackupReason::BeforeImport, BackupReason::BeforeYearCopy}) {
        if (id == reason_id(r))
            return r;
    }
    return BackupReason::Daily;
}

// Sets the application id of a closed copy through a connection of its own.
std::optional<QString> mark_copy(const QString& path, quint32 id)
{
    const QString name = QStringLiteral("tolka-backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> problem;
    {
        // The inner block destroys the query and the connection object before removeDatabase,
        // which Qt requires to be called with neither still in use.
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
    static const QRegularExpression pattern(QStringLiteral("^vaviveruv2\\.(\\d{4}-\\d{2}-\\d{2}_\\d{6})\\.mdb$"));
    return pattern;
}

} // namespace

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
        // The pattern checks digits only; a date such as 2024-13-45 matches it and is dropped
        // here.
        if (!made.isValid())
            continue;
        found << BackupInfo{file.absoluteFilePath(), made, file.size(), reason_of(file.absoluteFilePath())};
    }
    // prune_backups counts from the newest and depends on this order.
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

    QDateTime when = now;
    QString target = QDir(folder).filePath(backup_file_name(when));
    // If the name for 10:15:00 is taken, 10:15:01 is tried, and so on; the time in the name is
    // then the one list_backups reports.
    while (QFileInfo::exists(target)) {
        when = when.addSecs(1);
        target = QDir(folder).filePath(backup_file_name(when));
    }
    // Written under a temporary name and renamed once whole, so that a cut copy is never
    // taken for a backup.
    const QString partial = target + QStringLiteral(".partiel");
    QFile::remove(partial);
    try {
        snapshot_database(db, partial);
    } catch (const DbError& e) {
        QFile::remove(partial);
        return {{}, e.engine_text()};
    }
    if (const quint32 id = reason_id(reason); id != 0) {
        if (auto problem = mark_copy(partial, id)) {
            QFile::remove(partial);
            return {{}, *problem};
        }
    }
    // QFile::rename refuses to overwrite, so a file that took the name since the check above is
    // left alone.
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return {{}, QStringLiteral("le fichier %1 ne peut pas être écrit").arg(QDir::toNativeSeparators(target))};
    }
    return {target, std::nullopt};
}

void prune_backups(const QString& working_dir, const QDateTime& now)
{
    int daily = 0;
    const QDateTime limit = now.addDays(-kept_days);
    for (const BackupInfo& backup : list_backups(working_dir)) {
        // Daily copies go by count: the tenth is kept and the eleventh removed, whatever their
        // age. The others go by date, one made exactly 90 days ago still being kept, and do not
        // advance the count.
        const bool keep = backup.reason == BackupReason::Daily ? ++daily <= kept_daily : backup.made >= limit;
        if (!keep)
            QFile::remove(backup.path);
    }
}

QString backup_failure_text(const QString& problem)
{
    return QStringLiteral("La sauvegarde de la base n'a pas pu être écrite : %1.").arg(problem);
}

void daily_backup(WorkingState& state, UserInterface& ui, const QDateTime& now)
{
    const QList<BackupInfo> backups = list_backups(state.working_dir);
    const bool done_today = std::any_of(backups.cbegin(), backups.cend(), [&](const BackupInfo& b) {
        // A copy made today for another reason does not stand in for the daily one.
        return b.reason == BackupReason::Daily && b.made.date() == now.date();
    });
    if (done_today)
        return;
    backup_before(state, ui, BackupReason::Daily, now);
}

QString backup_before(WorkingState& state, UserInterface& ui, BackupReason reason, const QDateTime& now)
{
    const BackupOutcome outcome = make_backup(state.base, state.working_dir, reason, now);
    if (outcome.problem) {
        // Returning here skips pruning, so a failed copy never costs an older one.
        ui.message(backup_failure_text(*outcome.problem), Icon::Exclamation);
        return {};
    }
    prune_backups(state.working_dir, now);
    return outcome.path;
}

} // namespace tolka
