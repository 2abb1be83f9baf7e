#include "export/export.h"

#include "core/user_interface.h"
#include "core/working_state.h"
#include "export/zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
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
                         + (path.isEmpty() ? QString() : QStringLiteral("\n") + QDir::toNativeSeparators(path));
    if (code == ExportCancelled || code == ExportTooLarge || code == ExportBadVolumeSize)
        ui.critical(text);
    else
        ui.report_failure(text);
    return ExportResult{code, {}};
}

// Deletes the archive at zip_path and every volume of the same name beside it (name.z01,
// name.z02, ...). Returns the path that could not be deleted, or an empty text.
QString remove_old_archive(const QString& zip_path)
{
    const QFileInfo archive(zip_path);
    if ((archive.exists() || archive.isSymLink()) && !QFile::remove(zip_path))
        return zip_path;
    QString prefix = QFileInfo(zip::volume_path(zip_path, 0)).fileName();
    prefix.chop(2);
    const QDir folder = archive.absoluteDir();
    // Matched by its exact prefix: as a name filter, brackets or "*" in the name would be
    // read as wildcards and miss the volumes.
    const QStringList candidates = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QString number = name.mid(prefix.size());
        const bool volume = name.startsWith(prefix) && number.size() >= 2
                            && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit(); });
        if (volume && !QFile::remove(folder.filePath(name)))
            return folder.filePath(name);
    }
    return QString();
}

int failure_code(zip::Failure failure)
{
    switch (failure) {
    case zip::Failure::None: return ExportOk;
    case zip::Failure::VolumeSize: return ExportBadVolumeSize;
    case zip::Failure::TooLarge: return ExportTooLarge;
    case zip::Failure::CannotCreate: return ExportCannotCreate;
    case zip::Failure::WriteFailed: return ExportWriteFailed;
    case zip::Failure::ReadFailed: return ExportFileUnreadable;
    case zip::Failure::Cancelled: return ExportCancelled;
    }
    return ExportWriteFailed;
}

} // namespace

QString export_code_description(int code)
{
    switch (code) {
    case ExportOk:
        return QStringLiteral("Exportation réalisée avec succès.");
    case ExportCancelled:
        return QStringLiteral("Exportation annulée : le volume suivant n'a pas été fourni.");
    case ExportCannotCreate:
        return QStringLiteral("Impossible de créer le fichier de l'archive (dossier absent ou protégé en écriture).");
    case ExportWriteFailed:
        return QStringLiteral("Écriture impossible (support plein, retiré ou protégé en écriture).");
    case ExportFileUnreadable:
        return QStringLiteral("Le fichier ne peut pas être lu.");
    case ExportNothingArchived:
        return QStringLiteral("Aucun fichier n'a été archivé.");
    case ExportTooLarge:
        return QStringLiteral("L'archive dépasserait 4 Go, taille que ce format d'archive ne permet pas.");
    case ExportBadVolumeSize:
        return QStringLiteral("Taille de volume incorrecte : au moins 64 Ko et moins de 4 Go.");
    case ExportCannotReplace:
        return QStringLiteral("L'archive existante ou l'un de ses volumes ne peut pas être supprimé.");
    case ExportCompressionFailed:
        return QStringLiteral("Erreur de compression.");
    default:
        return QStringLiteral("Erreur inconnue.");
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
    QString path;          // the file a failure concerns
    QStringList written;   // the archive's files, on success
    bool skipped = false;  // the file could not be read: its own message comes first
};

Outcome failed(int code, const QString& path = QString())
{
    return Outcome{code, path, {}, false};
}

Outcome skipped()
{
    return Outcome{ExportNothingArchived, {}, {}, true};
}

ExportResult show(UserInterface& ui, const QString& entry_name, const Outcome& outcome)
{
    if (outcome.skipped)
        ui.critical(skipped_file_text(entry_name, ExportFileUnreadable));
    if (outcome.code != ExportOk)
        return report(ui, outcome.code, outcome.path);
    ui.information(QStringLiteral("Exportation réalisée avec succès"));
    return ExportResult{ExportOk, outcome.written};
}

// Gives the archive written whole in a staging folder the place of the earlier one beside
// it: every name must be free or held by a file, the earlier archive and its volumes are
// removed, then the new files are moved in.
Outcome take_place(const QStringList& staged, const QString& zip_path)
{
    const QDir folder = QFileInfo(zip_path).absoluteDir();
    QStringList targets;
    for (const QString& path : staged) {
        const QString target = folder.filePath(QFileInfo(path).fileName());
        const QFileInfo existing(target);
        if (existing.exists() && !existing.isFile())
            return failed(ExportCannotReplace, target);
        targets << target;
    }
    if (const QString stuck = remove_old_archive(zip_path); !stuck.isEmpty())
        return failed(ExportCannotReplace, stuck);
    for (qsizetype i = 0; i < staged.size(); ++i) {
        if (!QFile::rename(staged[i], targets[i])) {
            for (qsizetype j = 0; j < i; ++j)
                QFile::remove(targets[j]);
            return failed(ExportWriteFailed, targets[i]);
        }
    }
    return Outcome{ExportOk, {}, targets, false};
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
    QTemporaryFile packed(QDir(QDir::tempPath()).filePath(QStringLiteral("tolka-export-XXXXXX")));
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
            const Answer answer = ui.ask(QStringLiteral("Insérer la disquette N°") + number_text(number),
                                         Buttons::OkCancel, Icon::Exclamation);
            ui.set_busy(true);
            return answer == Answer::Ok;
        };
    if (const zip::Failure refused = zip::check_archive({entry}, volumes); refused != zip::Failure::None)
        return failed(failure_code(refused));

    // On one medium the new archive is written whole beside the earlier one, which keeps its
    // place until then: a failure leaves it as it was. Volumes asked for one by one go to
    // the medium the user puts in for each, so the earlier archive there gives way first.
    std::optional<QTemporaryDir> staging;
    QString write_path = zip_path;
    if (request.ask_each_volume) {
        if (const QString stuck = remove_old_archive(zip_path); !stuck.isEmpty())
            return failed(ExportCannotReplace, stuck);
    } else {
        const QFileInfo target(zip_path);
        staging.emplace(target.absoluteDir().filePath(QStringLiteral(".tolka-export-XXXXXX")));
        if (!staging->isValid())
            return failed(ExportCannotCreate, zip_path);
        write_path = staging->filePath(target.fileName());
    }

    const zip::Result written = zip::write_archive(write_path, {entry}, volumes);
    if (written.failure != zip::Failure::None) {
        const int code = failure_code(written.failure);
        if (code == ExportCancelled || code == ExportFileUnreadable)
            return failed(code);
        return failed(code, QFileInfo(zip_path).absoluteDir().filePath(QFileInfo(written.path).fileName()));
    }
    if (staging)
        return take_place(written.written, zip_path);
    return Outcome{ExportOk, {}, written.written, false};
}

} // namespace

ExportResult archive_file(UserInterface& ui, const QString& source, const QString& entry_name,
                          const QDateTime& modified, const ExportRequest& request)
{
    if (!valid_volume_size(request.volume_size))
        return report(ui, ExportBadVolumeSize);
    return show(ui, entry_name, write_export(ui, source, entry_name, modified, request));
}

ExportResult export_database(WorkingState& state, UserInterface& ui, const ExportRequest& request)
{
    if (!valid_volume_size(request.volume_size))
        return report(ui, ExportBadVolumeSize);
    const QFileInfo database(state.chemin_base);
    const QString entry_name = database.fileName();
    const QDateTime modified = database.lastModified();

    QTemporaryDir snapshot_dir(QDir(QDir::tempPath()).filePath(QStringLiteral("tolka-export-XXXXXX")));
    if (!snapshot_dir.isValid())
        return report(ui, ExportWriteFailed, QDir::tempPath());
    const QString snapshot = snapshot_dir.filePath(entry_name);

    // The copy is taken while the connection is closed, so that it holds every committed
    // change and nothing writes the file meanwhile; the connection is back at once.
    bool copied = false;
    std::optional<QString> reopen_problem;
    {
        BusyGuard busy(ui);
        state.base.close();
        copied = QFile::copy(state.chemin_base, snapshot);
        reopen_problem = state.base.open(state.chemin_base);
    }

    ExportResult result;
    if (copied)
        result = archive_file(ui, snapshot, entry_name, modified, request);
    else if (QFile(state.chemin_base).open(QIODevice::ReadOnly))
        result = report(ui, ExportWriteFailed, snapshot);
    else
        result = show(ui, entry_name, skipped());
    if (reopen_problem)
        ui.report_failure(QStringLiteral("Impossible de rouvrir la base de données %1 : %2")
                              .arg(QDir::toNativeSeparators(state.chemin_base), *reopen_problem));
    return result;
}

} // namespace tolka
