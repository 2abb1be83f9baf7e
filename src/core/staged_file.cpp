/*
 * Replaces a file in one step, so that its path shows the old content until the new one is
 * complete. The bytes go to a hidden temporary file in the same folder, which is synced, closed
 * and then renamed over the target. A StagedFile is either opened and written piece by piece, or
 * reserved so that a library can write to its path; both end in commit(). A failing step leaves
 * its reason in errno, which fail() records before removing the temporary file. Writing, syncing
 * and renaming go through a shared pointer that ScopedFileOps can redirect.
 */
#include "core/staged_file.h"

#include "core/user_interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <utility>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tolka {

namespace {

constexpr qint64 k_chunk = 64 * 1024;

FileOps g_system_ops;
// Points at the system's operations except while a ScopedFileOps is alive.
FileOps* g_ops = &g_system_ops;

int open_new(const QString& path)
{
#ifdef Q_OS_WIN
    return _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY,
                  _S_IREAD | _S_IWRITE);
#else
    // O_EXCL makes a name already taken fail with EEXIST instead of opening that file; open()
    // relies on this to try another name. The process's umask narrows 0666.
    return ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
#endif
}

// Does not create the file: if the library removed it, this fails rather than committing an empty
// one.
int open_existing(const QString& path)
{
#ifdef Q_OS_WIN
    return _wopen(reinterpret_cast<const wchar_t*>(path.utf16()), _O_WRONLY | _O_BINARY);
#else
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
#endif
}

bool close_fd(int fd)
{
#ifdef Q_OS_WIN
    return _close(fd) == 0;
#else
    return ::close(fd) == 0;
#endif
}

} // namespace

// "out/page.html" gives, for example, "out/.page.html.0a1b2c3d.tmp". Staying in the target's
// folder keeps the rename within one file system. The suffix is padded to eight digits because
// staged_final_name() expects that length.
QString staged_temp_path(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1Char('.') + suffix + QStringLiteral(".tmp"));
}

bool FileFailure::no_room() const
{
#ifdef EDQUOT
    if (code == EDQUOT)
        return true;
#endif
    return code == ENOSPC;
}

QString file_error_description(int code)
{
    switch (code) {
    case ENOSPC: return QStringLiteral("Plus de place sur le support.");
#ifdef EDQUOT
    case EDQUOT: return QStringLiteral("Quota d'espace disque dépassé.");
#endif
    case EACCES:
    case EPERM: return QStringLiteral("Accès refusé.");
    case EROFS: return QStringLiteral("Le support est protégé en écriture.");
    case ENOENT: return QStringLiteral("Le dossier est introuvable.");
    case EISDIR: return QStringLiteral("Un dossier porte ce nom.");
    case EEXIST: return QStringLiteral("Un fichier porte déjà ce nom.");
    case EIO: return QStringLiteral("Erreur d'entrée-sortie (support retiré ou défectueux).");
    case EPIPE: return QStringLiteral("Le programme qui lisait la sortie l'a fermée.");
    case EBADF: return QStringLiteral("La sortie est fermée.");
    default: {
        // The system's text (in its own language), ended like the others: a sentence follows.
        QString text = QString::fromLocal8Bit(std::strerror(code));
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        return text;
    }
    }
}

QString file_failure_text(const FileFailure& failure)
{
    // Description and path go in with a single arg() call, so a "%3" inside either is not taken
    // for a placeholder.
    return QStringLiteral("Erreur n° %1 : %2\nLe fichier %3 n'a pas été écrit.")
        .arg(failure.code)
        .arg(file_error_description(failure.code), QDir::toNativeSeparators(QFileInfo(failure.path).absoluteFilePath()));
}

// One call may write less than asked, so the loop advances by what was really written. 150 000
// bytes take at least three calls: 65 536, 65 536 and 18 928.
bool FileOps::write(int fd, const char* data, qint64 size)
{
    while (size > 0) {
#ifdef Q_OS_WIN
        const int done = _write(fd, data, unsigned(std::min(size, k_chunk)));
#else
        const ssize_t done = ::write(fd, data, size_t(std::min(size, k_chunk)));
#endif
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A call that writes nothing sets no error, so one is set here for fail() to record.
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

bool FileOps::sync(int fd)
{
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool FileOps::replace(const QString& from, const QString& to)
{
#ifdef Q_OS_WIN
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                    reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // MoveFileExW reports through GetLastError(), while fail() reads errno.
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

// The previous operations come back when this object goes, so scopes can nest as long as they end
// in reverse order. `ops` must outlive the scope.
ScopedFileOps::ScopedFileOps(FileOps& ops) : m_previous(g_ops)
{
    g_ops = &ops;
}

ScopedFileOps::~ScopedFileOps()
{
    g_ops = m_previous;
}

StagedFile::StagedFile(QString path) : m_path(std::move(path))
{
}

// Covers each way out without a commit, including an early return or an exception in the caller.
StagedFile::~StagedFile()
{
    if (!m_committed)
        discard();
}

bool StagedFile::fail(const QString& path)
{
    // Only the first failure is kept, as later ones follow from it. errno is read before
    // discard(), whose closing and removing may change it; when it is 0, EIO stands in so that the
    // failure still counts as one.
    if (!m_failure.failed())
        m_failure = FileFailure{errno != 0 ? errno : EIO, QFileInfo(path).absoluteFilePath()};
    discard();
    return false;
}

bool StagedFile::open()
{
    const QFileInfo target(m_path);
    if (target.isDir()) {
        errno = EISDIR;
        return fail(m_path);
    }
    // A file its owner made read-only stays as it is, as if written in place.
    if (target.exists() && !target.isWritable()) {
        // On Unix a rename asks for rights on the folder, not on the file replaced, so the rename
        // alone would not stop this.
        errno = EACCES;
        return fail(m_path);
    }
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString candidate = staged_temp_path(m_path);
        errno = 0;
        m_fd = open_new(candidate);
        if (m_fd >= 0) {
            m_temp = candidate;
            m_size = 0;
            // The new file keeps the permissions of the one it replaces.
            if (target.exists())
                QFile::setPermissions(m_temp, target.permissions());
            return true;
        }
        // Only a name already taken is worth another random one; a missing folder or a refusal
        // would fail the same way again.
        if (errno != EEXIST)
            break;
    }
    return fail(m_path);
}

bool StagedFile::write(QByteArrayView bytes)
{
    // Also the case after a failure, since discard() has closed the file; the first reason stays
    // recorded.
    if (m_fd < 0)
        return false;
    errno = 0;
    if (!g_ops->write(m_fd, bytes.data(), bytes.size()))
        return fail(m_path);
    m_size += bytes.size();
    return true;
}

QString StagedFile::reserve()
{
    if (!open())
        return QString();
    // The empty file stays on disk to hold its name, closed so that the library can open it by
    // path. The descriptor is set to -1 first, so that discard() does not close it twice.
    const int fd = std::exchange(m_fd, -1);
    if (!close_fd(fd)) {
        fail(m_path);
        return QString();
    }
    return m_temp;
}

bool StagedFile::finish()
{
    if (m_finished)
        return true;
    if (m_temp.isEmpty() || m_failure.failed())
        return false;
    if (m_fd < 0) {
        // Written by a library and closed: opened again to be synced.
        m_fd = open_existing(m_temp);
        if (m_fd < 0)
            return fail(m_path);
        // The library's bytes did not pass through write(), so the size comes from the disk.
        m_size = QFileInfo(m_temp).size();
    }
    errno = 0;
    // Synced before the rename: otherwise a power cut could leave the final name on content that
    // never reached the disk. The descriptor is closed even when this fails, and errno is saved
    // because closing may overwrite it.
    const bool synced = g_ops->sync(m_fd);
    const int saved = errno;
    const bool closed = close_fd(std::exchange(m_fd, -1));
    if (!synced) {
        errno = saved;
        return fail(m_path);
    }
    if (!closed)
        return fail(m_path);
    m_finished = true;
    return true;
}

bool StagedFile::commit()
{
    if (!finish())
        return false;
    errno = 0;
    // If the rename fails, the temporary file is removed and the target keeps its old content.
    if (!g_ops->replace(m_temp, m_path))
        return fail(m_path);
    m_committed = true;
    return true;
}

void StagedFile::discard()
{
    // Closed before the removal, as Windows does not delete a file held open this way.
    if (m_fd >= 0)
        close_fd(std::exchange(m_fd, -1));
    if (!m_temp.isEmpty() && !m_committed)
        QFile::remove(m_temp);
    m_temp.clear();
    m_finished = false;
}

// The reverse of staged_temp_path() for a bare name: ".page.html.0a1b2c3d.tmp" has 23 characters,
// and without the first dot and the 13 of the tail, "page.html" is left. Names of another form
// give an empty text.
QString staged_final_name(const QString& file_name)
{
    constexpr int tail = 1 + 8 + 4; // ".XXXXXXXX.tmp"
    if (!file_name.startsWith(QLatin1Char('.')) || !file_name.endsWith(QLatin1String(".tmp"))
        || file_name.size() <= tail + 1)
        return QString();
    const QString marks = file_name.right(tail);
    if (marks.at(0) != QLatin1Char('.'))
        return QString();
    for (int i = 1; i <= 8; ++i) {
        const QChar c = marks.at(i);
        if (!c.isDigit() && !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return QString();
    }
    return file_name.mid(1, file_name.size() - 1 - tail);
}

bool write_generated_file(UserInterface& ui, const QString& path, QByteArrayView content)
{
    StagedFile file(path);
    if (file.open() && file.write(content) && file.commit())
        return true;
    ui.report_failure(file_failure_text(file.failure()));
    return false;
}

bool write_generated_file_with(UserInterface& ui, const QString& path,
                               const std::function<std::optional<QString>(const QString& temp_path)>& produce)
{
    StagedFile file(path);
    const QString temp = file.reserve();
    if (!temp.isEmpty()) {
        // `produce` must have closed the file when it returns, since commit() opens it again and
        // renames it. On a problem, its own text is reported and the destructor removes what was
        // written.
        if (const std::optional<QString> problem = produce(temp)) {
            ui.report_failure(QStringLiteral("Le fichier %1 n'a pas été écrit : %2")
                                  .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), *problem));
            return false;
        }
        if (file.commit())
            return true;
    }
    // Reached when reserve() or commit() failed; both have recorded the reason.
    ui.report_failure(file_failure_text(file.failure()));
    return false;
}

} // namespace tolka
