#include "export/restore.h"

#include "core/backups.h"
#include "core/db_action.h"
#include "core/startup.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "core/zip_reader.h"
#include "data/database.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tolka {

namespace {

// The length is given explicitly because the header ends with a NUL byte, which a plain C string
// conversion would drop.
const QByteArray sqlite_header("SQLite format 3\0", 16);

bool starts_with_sqlite_header(const QString& path)
{
    // A file shorter than 16 bytes yields a shorter array and so compares unequal. A file that
    // cannot be opened also gives false, which sends prepare_restore() to the archive reader and
    // its error text.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == sqlite_header;
}

// No database of ours compresses to less than this share of its size (an empty one, the
// most compressible, to about 1/25); deflate's own limit is about 1/1000.
constexpr quint64 max_inflation = 200;
// Room kept free on the disk beside what a restore writes.
constexpr qint64 room_margin = 4 * 1024 * 1024;

QString megabytes(qint64 bytes)
{
    return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" Mo");
}

QString disk_full_text(const QString& folder, qint64 needed, qint64 available)
{
    return QStringLiteral("le disque du dossier %1 est plein : la restauration demande %2, il en reste %3")
        .arg(QDir::toNativeSeparators(folder), megabytes(needed), megabytes(std::max<qint64>(available, 0)));
}

qint64 available_in(const QString& folder)
{
    QStorageInfo storage(folder);
    storage.refresh();
    return storage.bytesAvailable();
}

// Whether the folder of `staged` has room for `size` bytes and for the backup of the current
// database (about its size) that the restore makes.
std::optional<QString> room_for(const QString& staged, qint64 size)
{
    const QString folder = QFileInfo(staged).absolutePath();
    const qint64 current = QFileInfo(QDir(folder).filePath(database_file_name())).size();
    const qint64 needed = size + current + room_margin;
    const qint64 available = available_in(folder);
    if (available >= 0 && available < needed)
        return disk_full_text(folder, needed, available);
    return std::nullopt;
}

// The reason of a write to `staged` that failed: the disk full, or `otherwise`.
QString write_failure_text(const QString& staged, const QString& otherwise)
{
    const QString folder = QFileInfo(staged).absolutePath();
    const qint64 available = available_in(folder);
    if (available >= 0 && available < room_margin)
        return disk_full_text(folder, QFileInfo(staged).size() + room_margin, available);
    return otherwise;
}

QString cannot_write_text(const QString& staged, const QString& error)
{
    return QStringLiteral("le fichier %1 ne peut pas être écrit (%2)").arg(QDir::toNativeSeparators(staged), error);
}

// Extracts the database entry of an archive to `staged`.
std::optional<QString> extract_archive(const QString& source, const QString& staged, QDateTime* date)
{
    zip::ArchiveReader reader(source);
    if (const zip::ReadFailure failure = reader.open(); failure != zip::ReadFailure::None)
        return zip::read_failure_text(failure, reader.failed_path());
    const zip::ReadEntry* found = nullptr;
    for (const zip::ReadEntry& entry : reader.entries()) {
        if (entry.name.compare(database_file_name(), Qt::CaseInsensitive) == 0)
            found = &entry;
    }
    if (!found)
        return QStringLiteral("l'archive ne contient pas de base Tolka (%1)").arg(database_file_name());
    // What the entry says it holds is weighed before anything is inflated.
    if (found->size > max_inflation * std::max<quint64>(found->compressed_size, 1))
        return QStringLiteral("l'archive déclare une base de %1 pour %2 compressés, ce qu'aucune sauvegarde de Tolka ne "
                              "fait")
            .arg(megabytes(qint64(found->size)), megabytes(qint64(found->compressed_size)));
    if (auto problem = room_for(staged, qint64(found->size)))
        return problem;
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("le fichier %1 ne peut pas être écrit (%2)")
            .arg(QDir::toNativeSeparators(staged), out.errorString());
    const zip::ReadFailure failure = reader.extract(*found, out);
    const bool flushed = out.flush();
    out.close();
    if (failure == zip::ReadFailure::WriteFailed || (failure == zip::ReadFailure::None && !flushed))
        return write_failure_text(staged, cannot_write_text(staged, out.errorString()));
    if (failure != zip::ReadFailure::None)
        return zip::read_failure_text(failure, reader.failed_path());
    if (out.error() != QFileDevice::NoError)
        return write_failure_text(staged, cannot_write_text(staged, out.errorString()));
    *date = found->modified;
    return std::nullopt;
}

// Checks the staged copy as start-up would open it, then brings it up to date. The copy
// no longer carries the mark of a backup.
std::optional<QString> check_copy(const QString& staged)
{
    if (!starts_with_sqlite_header(staged))
        return QStringLiteral("le contenu n'est pas une base de données Tolka");
    Database copy;
    if (const auto problem = copy.open(staged))
        return QStringLiteral("la base de la sauvegarde ne peut pas être ouverte : %1").arg(*problem);
    try {
        const QString integrity = copy.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (integrity != QLatin1String("ok"))
            return QStringLiteral("la base de la sauvegarde est endommagée (%1)").arg(integrity);
        for (const char* table : {"SI", "typeSSI", "SSI", "charge", "config"}) {
            if (!table_exists(copy, QString::fromLatin1(table)))
                return QStringLiteral("le contenu n'est pas une base de données Tolka (table %1 absente)")
                    .arg(QString::fromLatin1(table));
        }
        // Only what Tolka writes comes in: a trigger or a constraint of another's would act on
        // every later entry.
        if (auto problem = foreign_schema(copy)) {
            if (problem->endsWith(QLatin1Char('.')))
                problem->chop(1);
            return problem;
        }
        prepare_schema(copy);
        copy.exec(QStringLiteral("PRAGMA application_id = 0"));
    } catch (const DbError& e) {
        return QStringLiteral("la base de la sauvegarde ne peut pas être mise à jour (%1)").arg(e.engine_text());
    }
    return std::nullopt;
}

// Takes the text after the last dot of the base name: "vaviveruv2.2024-03-05_141500.mdb" gives
// "2024-03-05_141500", hence 5 March 2024 at 14:15:00. A renamed file that no longer fits the
// pattern is dated by its last modification.
QDateTime backup_date(const QString& path)
{
    const QString stem = QFileInfo(path).completeBaseName(); // vaviveruv2.AAAA-MM-JJ_HHMMSS
    const QDateTime named = QDateTime::fromString(stem.section(QLatin1Char('.'), -1), QStringLiteral("yyyy-MM-dd_HHmmss"));
    return named.isValid() ? named : QFileInfo(path).lastModified();
}

// Puts `from` in the place of `to` in one step: the name holds the old file or the new
// one at every instant, also when the program is killed.
std::optional<QString> replace_file(const QString& from, const QString& to)
{
    // The overload with an error code reports a failure without throwing. A rename cannot cross
    // file systems, so both paths must lie on the same one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdWString()), std::filesystem::path(to.toStdWString()), error);
    if (error)
        return QString::fromLocal8Bit(error.message());
    return std::nullopt;
}

QString refusal(const QString& reason)
{
    return QStringLiteral("Restauration impossible : %1.").arg(reason);
}

} // namespace

std::optional<QString> prepare_restore(const QString& source, const QString& staged, QDateTime* date)
{
    QFile::remove(staged);
    const QFileInfo info(source);
    if (!info.isFile()) {
        // The last volume of a split set may be missing while others are there.
        return QStringLiteral("le fichier %1 est introuvable").arg(QDir::toNativeSeparators(source));
    }
    std::optional<QString> problem;
    if (starts_with_sqlite_header(source)) {
        // A backup file: copied as it is, dated by its name.
        problem = room_for(staged, info.size());
        if (!problem && !QFile::copy(source, staged))
            problem = write_failure_text(
                staged, QStringLiteral("le fichier %1 ne peut pas être copié").arg(QDir::toNativeSeparators(source)));
        if (!problem)
            *date = backup_date(source);
    } else {
        problem = extract_archive(source, staged, date);
    }
    if (!problem)
        problem = check_copy(staged);
    if (problem)
        QFile::remove(staged);
    return problem;
}

RestoreResult restore_database(WorkingState& state, UserInterface& ui, const RestoreRequest& request)
{
    // Nothing commits into the current database from here until it is replaced: what another
    // program would write meanwhile would be in neither the backup nor the restored database.
    WriteLock lock;
    if (const auto problem = lock.acquire(state.chemin_base)) {
        ui.report_failure(*problem == database_in_use_text() ? *problem : refusal(*problem));
        return {RestoreStatus::Failed, {}};
    }
    const QString staged = QDir(state.working_dir).filePath(restore_staging_name());
    QDateTime date;
    {
        BusyGuard busy(ui);
        if (auto problem = prepare_restore(request.source, staged, &date)) {
            ui.set_busy(false);
            ui.critical(refusal(*problem));
            return {RestoreStatus::Refused, {}};
        }
    }
    const QString question
        = QStringLiteral("Remplacer la base actuelle par la sauvegarde du %1 ? La base actuelle sera conservée dans les "
                         "sauvegardes.")
              .arg(date.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    if (ui.ask(question, Buttons::YesNo, Icon::Question, Answer::No) != Answer::Yes) {
        QFile::remove(staged);
        return {RestoreStatus::Declined, {}};
    }

    // The database that is replaced is kept first; without that copy nothing is replaced.
    const BackupOutcome backup = make_backup(state.base, state.working_dir, BackupReason::BeforeRestore, request.now);
    if (backup.problem) {
        QFile::remove(staged);
        ui.critical(refusal(QStringLiteral("la base actuelle n'a pas pu être sauvegardée (%1)").arg(*backup.problem)));
        return {RestoreStatus::Refused, {}};
    }
    if (request.before_replace)
        request.before_replace();

    state.base.close();
#ifdef Q_OS_WIN
    // Windows gives no file's name to another while a program holds the file open, the
    // lock's own connection included: the lock ends just before the new file takes the name.
    lock.release();
#endif
    const std::optional<QString> replaced = replace_file(staged, state.chemin_base);
    lock.release();
    if (replaced)
        QFile::remove(staged);
    if (const auto problem = state.base.open(state.chemin_base)) {
        ui.report_failure(QStringLiteral("Impossible de rouvrir la base de données %1 : %2")
                              .arg(QDir::toNativeSeparators(state.chemin_base), *problem));
        return {RestoreStatus::Failed, backup.path};
    }
    if (replaced) {
        ui.report_failure(refusal(QStringLiteral("la base %1 n'a pas pu être remplacée (%2)")
                                      .arg(QDir::toNativeSeparators(state.chemin_base), *replaced)));
        return {RestoreStatus::Failed, backup.path};
    }
    prune_backups(state.working_dir, request.now, backup.path);

    const std::optional<bool> configured = reload_configuration(state, ui);
    if (!configured)
        return {RestoreStatus::Failed, backup.path};
    // A database without configuration is restored all the same: the configuration is what
    // the user does next, not a problem of the restore.
    ui.information(*configured ? QStringLiteral("Restauration réalisée avec succès")
                               : QStringLiteral("Restauration réalisée avec succès\nLa base restaurée n'a pas de "
                                                "configuration : Configuration non réalisée."));
    return {RestoreStatus::Restored, backup.path};
}

} // namespace tolka
