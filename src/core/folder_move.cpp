#include "core/folder_move.h"

#include "core/staged_file.h"
#include "core/startup.h"
#include "core/user_interface.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <algorithm>
#include <optional>

namespace tolka {

namespace {

constexpr qint64 move_chunk_size = 1 << 20;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Whether the two files hold the same bytes.
bool same_bytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        const QByteArray chunk = first.read(move_chunk_size);
        if (chunk.isEmpty() || second.read(chunk.size()) != chunk)
            return false;
    }
    return second.atEnd();
}

// The files of the folder, by their path inside it, the database last; the lock that a running
// window holds on the database is no file of the user's.
QStringList files_to_move(const QString& from)
{
    const QDir root(from);
    const QString database = database_file_name();
    QStringList names;
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = root.relativeFilePath(it.next());
        if (name != database && name != open_lock_path(database))
            names << name;
    }
    names.sort();
    if (QFileInfo(root.filePath(database)).isFile())
        names << database;
    return names;
}

QString write_failure(const FileFailure& failure)
{
    return QStringLiteral("le fichier %1 ne peut pas être écrit (%2)")
        .arg(native(failure.path), file_error_description(failure.code));
}

// Copies `source` to `target` under a temporary name beside it, synced, checked against the
// original and dated as it (the backups are ranked by their time of writing), then named.
// Returns the French reason of a failure.
std::optional<QString> copy_checked(const QString& source, const QString& target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("le dossier %1 ne peut pas être créé").arg(native(folder));
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("le fichier %1 ne peut pas être lu (%2)").arg(native(source), in.errorString());
    StagedFile copy(target);
    if (!copy.open())
        return write_failure(copy.failure());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(move_chunk_size);
        if (chunk.isEmpty())
            return QStringLiteral("le fichier %1 ne peut pas être lu (%2)").arg(native(source), in.errorString());
        if (!copy.write(chunk))
            return write_failure(copy.failure());
    }
    if (!copy.finish())
        return write_failure(copy.failure());
    if (!same_bytes(source, copy.temp_path()))
        return QStringLiteral("la copie de %1 ne correspond pas à l'original").arg(native(source));
    QFile dated(copy.temp_path());
    if (dated.open(QIODevice::ReadWrite))
        dated.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    dated.close();
    if (!copy.commit())
        return write_failure(copy.failure());
    return std::nullopt;
}

// Removes the folders left empty under `from`, deepest first, then `from` itself.
void remove_empty_folders(const QString& from)
{
    QStringList folders;
    QDirIterator it(from, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders << it.next();
    std::sort(folders.begin(), folders.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& folder : std::as_const(folders))
        QDir().rmdir(folder);
    QDir().rmdir(from);
}

} // namespace

MoveOutcome move_working_files(const QString& from, const QString& to, UserInterface& ui)
{
    const QDir source(from);
    const QDir target(to);
    const QString database = database_file_name();
    const QString old_database = source.filePath(database);
    const QString new_database = target.filePath(database);
    // A database in the new folder with the same bytes was put there by a move that was cut short
    // before the originals were removed: the move goes on. Any other is the user's: never replaced.
    if (QFileInfo::exists(new_database) && !same_bytes(old_database, new_database)) {
        ui.warning(QStringLiteral("La base de données %1 n'a pas été déplacée dans le dossier %2 : ce dossier contient "
                                  "déjà une base de données. Tolka utilise celle de %2 ; l'autre reste où elle est, "
                                  "intacte.")
                       .arg(native(old_database), native(to)));
        return MoveOutcome::Refused;
    }
    QStringList left;
    QStringList not_removed;
    {
        // Held for the whole move, so that no window of the program opens the database meanwhile.
        QLockFile lock(open_lock_path(old_database));
        if (held_elsewhere(lock)) {
            ui.critical(QStringLiteral("La base de données %1 est ouverte dans une autre fenêtre de Tolka : fermez-la, "
                                       "puis relancez Tolka, qui la déplacera dans le dossier %2.")
                            .arg(native(old_database), native(to)));
            return MoveOutcome::Failed;
        }
        const QStringList names = files_to_move(from);
        for (const QString& name : names) {
            const QString copy = target.filePath(name);
            if (QFileInfo::exists(copy)) {
                if (!same_bytes(source.filePath(name), copy))
                    left << name;
                continue;
            }
            if (const std::optional<QString> problem = copy_checked(source.filePath(name), copy)) {
                ui.report_failure(QStringLiteral("Les fichiers de Tolka n'ont pas pu être déplacés du dossier %1 vers le "
                                                 "dossier %2 : %3. Rien n'a été retiré de %1 ; le déplacement sera "
                                                 "repris au prochain démarrage.")
                                      .arg(native(from), native(to), *problem));
                return MoveOutcome::Failed;
            }
        }
        // Everything is in the new folder: the originals go, the database last.
        for (const QString& name : names) {
            if (!left.contains(name) && !QFile::remove(source.filePath(name)))
                not_removed << name;
        }
    }
    remove_empty_folders(from);

    QString text = QStringLiteral("Les fichiers de Tolka (la base de données, ses sauvegardes et les fichiers produits) "
                                  "ont été déplacés du dossier %1 vers le dossier %2.")
                       .arg(native(from), native(to));
    if (!left.isEmpty())
        text += QStringLiteral("\nCes fichiers sont restés dans %1, un autre fichier du même nom se trouvant déjà dans "
                               "%2 : %3.")
                    .arg(native(from), native(to), native(left.join(QStringLiteral(", "))));
    if (!not_removed.isEmpty())
        text += QStringLiteral("\nCes fichiers, copiés, n'ont pas pu être retirés de %1 : %2.")
                    .arg(native(from), native(not_removed.join(QStringLiteral(", "))));
    ui.information(text);
    return MoveOutcome::Moved;
}

} // namespace tolka
