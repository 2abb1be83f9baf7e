#include "export/export.h"

#include "core/backups.h"
#include "core/staged_file.h"
#include "core/user_interface.h"
#include "core/working_state.h"
#include "data/database.h"
#include "data/snapshot.h"
#include "export/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <optional>

namespace tolka {

namespace {

QString number_text(qint64 value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value);
}

// A code as the messages write it: one space before a code that is not negative.
QString code_text(int code)
{
    return code < 0 ? number_text(code) : QStringLiteral(" ") + number_text(code);
}

bool valid_volume_size(quint64 size)
{
    return size == 0 || (size >= zip::min_volume_size && size <= 0xFFFFFFFFull);
}

// Refusals are shown as such; everything else is a file failure.
ExportResult report(UserInterface& ui, int code, const QString& path = QString())
{
    const QString text = export_error_text(code)
                         + (path.isEmpty()
                                ? QString()
                                : QStringLiteral("\n") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    if (code == ExportCancelled || code == ExportTooLarge || code == ExportBadVolumeSize)
        ui.critical(text);
    else
        ui.report_failure(text);
    return ExportResult{code, {}};
}

// Whether `name` is the archive's file name or the name of one of its volumes (name.z01,
// name.z02, ...). Matched by its exact prefix: as a name filter, brackets or "*" in the name
// would be read as wildcards and miss the volumes.
bool is_archive_name(const QString& name, const QString& zip_path)
{
    if (name == QFileInfo(zip_path).fileName())
        return true;
    QString prefix = QFileInfo(zip::volume_path(zip_path, 0)).fileName();
    prefix.chop(2);
    const QString number = name.mid(prefix.size());
    return name.startsWith(prefix) && number.size() >= 2
           && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
}

// The archive at zip_path and every volume of the same name beside it, as they are now.
QStringList archive_files(const QString& zip_path)
{
    const QDir folder = QFileInfo(zip_path).absoluteDir();
    QStringList files;
    const QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates)
        if (is_archive_name(name, zip_path))
            files << folder.filePath(name);
    return files;
}

// Deletes the files of archive_files() except those in `kept`. Returns the path that could not
// be deleted, or an empty text. A kept file is known by what it is, not by its spelling: the
// destination as typed (relative, with "." or "..", with backslashes on Windows) names the
// files just written otherwise than the folder's listing does.
QString remove_old_archive(const QString& zip_path, const QStringList& kept = {})
{
    for (const QString& path : archive_files(zip_path)) {
        const QFileInfo file(path);
        const bool keep = std::any_of(kept.cbegin(), kept.cend(), [&](const QString& k) { return QFileInfo(k) == file; });
        if (!keep && !QFile::remove(path))
            return path;
    }
    return QString();
}

const QString k_staging_prefix = export_staging_prefix();

// Removes what an interrupted export left behind: its staging files in the working folder,
// and the temporary files of the archive and its volumes beside the destination.
void remove_export_leftovers(const QString& working_dir, const QString& zip_path)
{
    const QDir working(working_dir);
    const QStringList staged = working.entryList({k_staging_prefix + QLatin1Char('*')},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : staged)
        QFile::remove(working.filePath(name));
    const QDir folder = QFileInfo(zip_path).absoluteDir();
    const QStringList beside = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : beside) {
        const QString final_name = staged_final_name(name);
        if (!final_name.isEmpty() && is_archive_name(final_name, zip_path))
            QFile::remove(folder.filePath(name));
    }
}

// Whether the medium would hold the new archive once the earlier one is deleted (with some
// room for the filesystem's rounding).
bool room_once_removed(const QString& zip_path, quint64 needed)
{
    qint64 freed = 0;
    for (const QString& path : archive_files(zip_path))
        freed += QFileInfo(path).size();
    const qint64 available = QStorageInfo(QFileInfo(zip_path).absolutePath()).bytesAvailable();
    constexpr quint64 margin = 64 * 1024;
    return available >= 0 && quint64(available) + quint64(freed) >= needed + margin;
}

int failure_code(zip::Failure failure)
{
    switch (failure) {
    case zip::Failure::None: return ExportOk;
    case zip::Failure::VolumeSize: return ExportBadVolumeSize;
    case zip::Failure::TooLarge: return ExportTooLarge;
    case zip::Failure::CannotCreate: return ExportCannotCreate;
    case zip::Failure::WriteFailed: return ExportWriteFailed;
    case zip::Failure::CannotReplace: return ExportCannotReplace;
    case zip::Failure::ReadFailed: return ExportFileUnreadable;
    case zip::Failure::Cancelled: return ExportCancelled;
    }
    return ExportWriteFailed;
}

} // namespace

QString export_code_description(int code)
{
    switch (code) {
    case ExportOk: return QStringLiteral("Exportation réalisée avec succès.");
    case ExportCancelled: return QStringLiteral("Exportation annulée : le volume suivant n'a pas été fourni.");
    case ExportCannotCreate:
        return QStringLiteral("Impossible de créer le fichier de l'archive (dossier absent ou protégé en écriture).");
    case ExportWriteFailed: return QStringLiteral("Écriture impossible (support plein, retiré ou protégé en écriture).");
    case ExportFileUnreadable: return QStringLiteral("Le fichier ne peut pas être lu.");
    case ExportNothingArchived: return QStringLiteral("Aucun fichier n'a été archivé.");
    case ExportTooLarge: return QStringLiteral("L'archive dépasserait 4 Go, taille que ce format d'archive ne permet pas.");
    case ExportBadVolumeSize: return QStringLiteral("Taille de volume incorrecte : au moins 64 Ko et moins de 4 Go.");
    case ExportCannotReplace: return QStringLiteral("L'archive existante ou l'un de ses volumes ne peut pas être supprimé.");
    case ExportCompressionFailed: return QStringLiteral("Erreur de compression.");
    default: return QStringLiteral("Erreur inconnue.");
    }
}

QString export_error_text(int code)
{
    return QStringLiteral("Erreur n°") + code_text(code) + QStringLiteral(" : ") + export_code_description(code);
}

QString skipped_file_text(const QString& file_name, int reason)
{
    return QStringLiteral("Impossible de traiter '") + file_name + QStringLiteral(". Erreur n°") + code_text(reason)
           + QStringLiteral(" : ") + export_code_description(reason);
}

QString first_volume_question()
{
    return QStringLiteral("Insérer la disquette N°1\nL'archive précédente de ce nom sur ces supports sera remplacée : "
                          "elle ne peut pas être gardée quand les supports sont changés en cours d'exportation.");
}

QString make_room_question()
{
    return QStringLiteral("Le support n'a pas la place de garder l'archive précédente pendant l'écriture de la nouvelle. "
                          "Supprimer d'abord l'archive précédente ? Elle serait perdue si l'écriture de la nouvelle "
                          "échouait.");
}

QList<VolumeChoice> volume_choices()
{
    return {
        {QStringLiteral("Aucun fractionnement"), 0},
        {QStringLiteral("1,44 Mo (disquette)"), floppy_volume_size},
        {QStringLiteral("100 Mo"), 100 * bytes_per_mo},
        {QStringLiteral("650 Mo (CD)"), 650 * bytes_per_mo},
    };
}

QString default_export_destination()
{
    // An account without a Documents folder gets the home folder, where the archive can
    // be written, rather than a default that fails.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("basetolka.zip"));
}

QString archive_destination(const QString& chosen)
{
    // A folder, typed with its final slash or existing, receives the archive under its
    // default name rather than giving its name to an archive beside it.
    if (chosen.endsWith(QLatin1Char('/')) || (!chosen.isEmpty() && QFileInfo(chosen).isDir()))
        return QDir(chosen).filePath(QStringLiteral("basetolka.zip"));
    if (chosen.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".zip");
}

namespace {

// What the archiving gave, shown to the user once the busy pointer is back to normal.
struct Outcome {
    int code = ExportOk;
    QString path;           // the file a failure concerns
    QStringList written;    // the archive's files, on success
    bool skipped = false;   // the file could not be read: its own message comes first
    bool made_room = false; // the earlier archive was deleted to make room for the new one
};

Outcome failed(int code, const QString& path = QString())
{
    return Outcome{code, path, {}, false};
}

Outcome skipped()
{
    return Outcome{ExportNothingArchived, {}, {}, true};
}

// "Archive : PATH", or the volumes of a split archive by name after their folder.
QString archive_text(const QStringList& written)
{
    if (written.size() == 1)
        return QStringLiteral("Archive : ") + QDir::toNativeSeparators(QFileInfo(written.first()).absoluteFilePath());
    QStringList names;
    for (const QString& path : written)
        names << QFileInfo(path).fileName();
    return QStringLiteral("Archive en %1 volumes, dans %2 : %3")
        .arg(number_text(written.size()), QDir::toNativeSeparators(QFileInfo(written.value(0)).absolutePath()),
             names.join(QStringLiteral(", ")));
}

ExportResult show(UserInterface& ui, const QString& entry_name, const Outcome& outcome)
{
    if (outcome.skipped)
        ui.critical(skipped_file_text(entry_name, ExportFileUnreadable));
    if (outcome.code != ExportOk)
        return report(ui, outcome.code, outcome.path);
    ui.information(QStringLiteral("Exportation réalisée avec succès\n") + archive_text(outcome.written)
                   + (outcome.made_room ? QStringLiteral("\nL'archive précédente a été remplacée : le support n'avait pas "
                                                         "la place de garder les deux.")
                                        : QString()));
    return ExportResult{ExportOk, outcome.written};
}

Outcome write_export(UserInterface& ui, const QString& source, const QString& entry_name, const QDateTime& modified,
                     const ExportRequest& request)
{
    const QString zip_path = archive_destination(request.destination);
    BusyGuard busy(ui);

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return skipped();
    if (quint64(in.size()) > zip::max_plain_size)
        return failed(ExportTooLarge);
    // The compressed data waits beside the file it comes from (the working folder), never in
    // the system's temporary folder, which may be small and is not the user's.
    QTemporaryFile packed(QFileInfo(source).absoluteDir().filePath(k_staging_prefix + QStringLiteral("XXXXXX.deflate")));
    if (!packed.open())
        return failed(ExportWriteFailed, packed.fileTemplate());
    zip::Entry entry{entry_name, modified, {}, &packed};
    switch (zip::deflate_stream(in, packed, entry.deflated)) {
    case zip::DeflateFailure::None: break;
    case zip::DeflateFailure::Read: return skipped();
    case zip::DeflateFailure::Write: return failed(ExportWriteFailed, packed.fileName());
    case zip::DeflateFailure::Compression: return failed(ExportCompressionFailed);
    }
    in.close();
    if (!packed.flush() || !packed.seek(0))
        return failed(ExportWriteFailed, packed.fileName());

    zip::Volumes volumes;
    volumes.size = request.volume_size;
    if (request.ask_each_volume)
        volumes.before_volume = [&ui](int number) {
            ui.set_busy(false);
            const Answer answer = ui.ask(QStringLiteral("Insérer la disquette N°") + number_text(number), Buttons::OkCancel,
                                         Icon::Exclamation);
            ui.set_busy(true);
            return answer == Answer::Ok;
        };
    if (const zip::Failure refused = zip::check_archive({entry}, volumes); refused != zip::Failure::None)
        return failed(failure_code(refused));
    // Volumes on media that the user changes are each put in place as soon as written: what
    // bore their names on the media taken out cannot be given back. Said before the first.
    if (request.ask_each_volume) {
        ui.set_busy(false);
        const Answer answer = ui.ask(first_volume_question(), Buttons::OkCancel, Icon::Exclamation);
        ui.set_busy(true);
        if (answer != Answer::Ok)
            return failed(ExportCancelled);
    }

    // The new archive is written beside the earlier one, which keeps its name until the new
    // one is complete. A medium that cannot hold both, and only then, gets the new one in
    // place of the earlier one, once the new one's data is checked and known to fit.
    zip::Result written = zip::write_archive(zip_path, {entry}, volumes);
    bool made_room = false;
    const bool on_first_medium = !request.ask_each_volume || written.path == zip_path
                                 || written.path == zip::volume_path(zip_path, 0);
    if (written.failure == zip::Failure::WriteFailed && written.no_room && on_first_medium
        && !archive_files(zip_path).isEmpty()) {
        if (!packed.seek(0) || !zip::verify_deflated(packed, entry.deflated))
            return failed(ExportCompressionFailed);
        if (!room_once_removed(zip_path, zip::archive_size({entry}, volumes)))
            return failed(ExportWriteFailed, written.path);
        // The earlier archive cannot be kept while the new one is written: the user decides.
        ui.set_busy(false);
        const Answer answer = ui.ask(make_room_question(), Buttons::OkCancel, Icon::Exclamation, Answer::Cancel);
        ui.set_busy(true);
        if (answer != Answer::Ok)
            return failed(ExportWriteFailed, QFileInfo(zip_path).absoluteDir().filePath(QFileInfo(written.path).fileName()));
        if (const QString stuck = remove_old_archive(zip_path); !stuck.isEmpty())
            return failed(ExportCannotReplace, stuck);
        if (!packed.seek(0))
            return failed(ExportWriteFailed, packed.fileName());
        made_room = true;
        written = zip::write_archive(zip_path, {entry}, volumes);
    }
    if (written.failure != zip::Failure::None) {
        const int code = failure_code(written.failure);
        if (code == ExportCancelled || code == ExportFileUnreadable)
            return failed(code);
        return failed(code, QFileInfo(zip_path).absoluteDir().filePath(QFileInfo(written.path).fileName()));
    }
    // Volumes of an earlier, longer archive are no part of the new one.
    remove_old_archive(zip_path, written.written);
    return Outcome{ExportOk, {}, written.written, false, made_room};
}

} // namespace

ExportResult archive_file(UserInterface& ui, const QString& source, const QString& entry_name, const QDateTime& modified,
                          const ExportRequest& request)
{
    if (!valid_volume_size(request.volume_size))
        return report(ui, ExportBadVolumeSize);
    return show(ui, entry_name, write_export(ui, source, entry_name, modified, request));
}

QString destination_problem(const QString& destination)
{
    if (destination.trimmed().isEmpty())
        return QStringLiteral("Aucune archive n'est indiquée : donnez le chemin de l'archive ou du dossier qui la recevra.");
    const QString typed = QDir::fromNativeSeparators(destination);
    if (typed.endsWith(QLatin1Char('/')) && !QFileInfo(typed).isDir())
        return QStringLiteral("Le dossier %1 n'existe pas.").arg(QDir::toNativeSeparators(destination));
    return QString();
}

ExportResult export_database(WorkingState& state, UserInterface& ui, const ExportRequest& request)
{
    if (!valid_volume_size(request.volume_size))
        return report(ui, ExportBadVolumeSize);
    const QFileInfo database(state.chemin_base);
    const QString entry_name = database.fileName();
    const QDateTime modified = database.lastModified();
    remove_export_leftovers(database.absolutePath(), archive_destination(request.destination));

    // The copy of the database is staged in the working folder and removed on every path;
    // the connection stays open meanwhile.
    QTemporaryFile snapshot(database.absoluteDir().filePath(k_staging_prefix + QStringLiteral("XXXXXX.mdb")));
    if (!snapshot.open())
        return report(ui, ExportWriteFailed, snapshot.fileTemplate());
    snapshot.close();
    std::optional<DbError> problem;
    {
        BusyGuard busy(ui);
        try {
            snapshot_database(state.base, snapshot.fileName());
        } catch (const DbError& e) {
            problem = e;
        }
    }
    if (problem) {
        ui.report_failure(export_error_text(ExportFileUnreadable) + QStringLiteral("\n") + problem->engine_text());
        return ExportResult{ExportFileUnreadable, {}};
    }
    return archive_file(ui, snapshot.fileName(), entry_name, modified, request);
}

} // namespace tolka
