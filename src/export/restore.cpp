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

#include <filesystem>
#include <system_error>

namespace tolka {

namespace {

const QByteArray sqlite_header("SQLite format 3\0", 16);

bool starts_with_sqlite_header(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == sqlite_header;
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
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("le fichier %1 ne peut pas être écrit (%2)")
            .arg(QDir::toNativeSeparators(staged), out.errorString());
    const zip::ReadFailure failure = reader.extract(*found, out);
    const bool flushed = out.flush();
    out.close();
    if (failure != zip::ReadFailure::None)
        return zip::read_failure_text(failure, reader.failed_path());
    if (!flushed || out.error() != QFileDevice::NoError)
        return QStringLiteral("le fichier %1 ne peut pas être écrit (%2)")
            .arg(QDir::toNativeSeparators(staged), out.errorString());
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
        if (!QFile::copy(source, staged))
            problem = QStringLiteral("le fichier %1 ne peut pas être copié").arg(QDir::toNativeSeparators(source));
        else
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
