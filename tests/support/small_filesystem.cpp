/*
 * Produces a real lack of disk space by mounting a size-limited tmpfs over a temporary folder and
 * filling it up. The constructor ends either with m_mounted set or with a reason in m_skip_reason,
 * which tests check before they go on. Only a successful mount is undone at the end.
 */
#include "support/small_filesystem.h"

#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace tolka::test {

SmallFilesystem::SmallFilesystem(qint64 kilobytes)
{
#ifdef Q_OS_LINUX
    if (geteuid() != 0) {
        m_skip_reason = QStringLiteral("mounting a small tmpfs needs the super-user");
        return;
    }
    // For example, 256 gives "size=256k".
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_skip_reason = QStringLiteral("this machine refuses to mount a tmpfs: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
#else
    (void)kilobytes;
    m_skip_reason = QStringLiteral("a small tmpfs can only be mounted on Linux");
#endif
}

SmallFilesystem::~SmallFilesystem()
{
#ifdef Q_OS_LINUX
    // MNT_DETACH works even while files are still open there. The unmount comes before m_dir is
    // destroyed, which then removes the bare folder.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
#endif
}

bool SmallFilesystem::fill(const QString& name)
{
    QFile filler(file_path(name));
    // Unbuffered sends each write straight to the filesystem, so a full medium shows in the
    // returned count at once.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray page(4096, 'x');
    while (filler.write(page) == page.size()) { }
    // The last partial page, byte by byte.
    while (filler.write("x", 1) == 1) { }
    return true;
}

qint64 SmallFilesystem::free_bytes() const
{
    return QStorageInfo(path()).bytesAvailable();
}

} // namespace tolka::test
