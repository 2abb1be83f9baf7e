// The checked, all-or-nothing write of every generated file.

#include "core/scripted_ui.h"
#include "core/staged_file.h"
#include "support/files.h"
#include "support/small_filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <limits>

using namespace tolka;

using test::read_all;
using test::write_raw;

namespace {

// Hidden and system files are listed too, so a temporary file left behind shows up even if its
// name starts with a dot. Sorting by name lets the result be compared with a fixed list.
QStringList files_in(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The system's calls, but the one named fails like a full disk: a write once `room` bytes
// have gone through (part of the chunk written first), the sync, or the final rename.
class FullDiskOps : public FileOps {
public:
    enum Step { Write, Sync, Replace };
    // The room is a total over all writes made through this object, not a limit per call, and it
    // has no effect unless the step is Write.
    FullDiskOps(Step step, qint64 room) : m_step(step), m_room(room) { }

    bool write(int fd, const char* data, qint64 size) override
    {
        // For the other steps this condition holds at once, so their writes go through in full.
        if (m_step != Write || m_written + size <= m_room) {
            m_written += size;
            return FileOps::write(fd, data, size);
        }
        // With room for 50 bytes and a chunk of 100, the first 50 reach the file before the
        // failure, so the caller has a partly written file to deal with.
        const qint64 part = m_room - m_written;
        if (part > 0)
            FileOps::write(fd, data, part);
        // The room is now used up, so a further non-empty write fails without writing anything.
        m_written = m_room;
        // errno is set after the partial write, since that call could change it; the test expects
        // this code in the message shown.
        errno = ENOSPC;
        return false;
    }
    bool sync(int fd) override
    {
        if (m_step == Sync) {
            errno = ENOSPC;
            return false;
        }
        return FileOps::sync(fd);
    }
    bool replace(const QString& from, const QString& to) override
    {
        if (m_step == Replace) {
            // A code other than ENOSPC lets the test tell a failed rename from a full disk. The
            // base class is not called, so nothing is moved.
            errno = EIO;
            return false;
        }
        return FileOps::replace(from, to);
    }

private:
    Step m_step;
    qint64 m_room;
    qint64 m_written = 0;
};

const QByteArray k_earlier("the earlier run's file\r\n");

// Bytes run from a to z and start again at index 26, so a truncated file differs from the full
// content. The array may start uninitialised because the loop sets each byte.
QByteArray content_of(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

} // namespace

// The tests share one pattern: an earlier file stands at the target path, a write is attempted,
// and then the file's bytes, the folder's listing and the messages shown are checked. The listing
// matters as much as the bytes, because it reveals a temporary file that was not removed.
class TstStagedFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failure_keeps_earlier_file_data();
    void failure_keeps_earlier_file();
    void full_tmpfs_keeps_earlier_file();
    void library_output_data();
    void library_output();
};

void TstStagedFile::failure_keeps_earlier_file_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("room");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("code");
    QTest::newRow("no room at all") << int(FullDiskOps::Write) << qint64(0) << qint64(100) << ENOSPC;
    QTest::newRow("full in the middle of a chunk") << int(FullDiskOps::Write) << qint64(50) << qint64(100) << ENOSPC;
    // The limit falls at 200 KiB of 300, far enough in for whole chunks to succeed before one
    // fails.
    QTest::newRow("full after the first chunks")
        << int(FullDiskOps::Write) << qint64(200 * 1024) << qint64(300 * 1024) << ENOSPC;
    QTest::newRow("sync fails") << int(FullDiskOps::Sync) << qint64(0) << qint64(100) << ENOSPC;
    QTest::newRow("rename fails") << int(FullDiskOps::Replace) << qint64(0) << qint64(100) << EIO;
}

void TstStagedFile::failure_keeps_earlier_file()
{
    QFETCH(int, step);
    QFETCH(qint64, room);
    QFETCH(qint64, size);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("750000001.2024.tableau1.csv"));
    write_raw(path, k_earlier);
    // ops is declared before the seam built on it, so it is destroyed after it.
    FullDiskOps ops(FullDiskOps::Step(step), room);
    const ScopedFileOps seam(ops);
    ScriptedUi ui;

    QVERIFY(!write_generated_file(ui, path, content_of(size)));
    QCOMPARE(read_all(path), k_earlier);
    // The target is the only file left, so the failed write has removed its temporary one.
    QCOMPARE(files_in(dir.path()), QStringList{QStringLiteral("750000001.2024.tableau1.csv")});
    QCOMPARE(ui.failures(), 1);
    QCOMPARE(ui.shown().size(), 1);
    // The number is the errno of the failing step, so cleaning up must not overwrite it before the
    // message is built.
    QVERIFY2(ui.last_text().startsWith(QStringLiteral("Erreur n° %1 : ").arg(code)), qPrintable(ui.last_text()));
    QVERIFY(ui.last_text().contains(QDir::toNativeSeparators(path)));
}

// What the seam stands for, on a real full filesystem.
void TstStagedFile::full_tmpfs_keeps_earlier_file()
{
    test::SmallFilesystem fs(256);
    TOLKA_REQUIRE_MOUNTED(fs);
    const QString path = fs.file_path(QStringLiteral("750000001.2024.tableau1.htm"));
    // The earlier file has to be written before the filesystem is filled.
    write_raw(path, k_earlier);
    QVERIFY(fs.fill());
    ScriptedUi ui;
    QVERIFY(!write_generated_file(ui, path, content_of(20000)));
    QCOMPARE(read_all(path), k_earlier);
    QCOMPARE(files_in(fs.path()),
             (QStringList{QStringLiteral("750000001.2024.tableau1.htm"), QStringLiteral("filler.bin")}));
    QVERIFY2(ui.last_text().startsWith(QStringLiteral("Erreur n° %1 : Plus de place sur le support.").arg(ENOSPC)),
             qPrintable(ui.last_text()));
    // Once there is room again, the same write goes through.
    QVERIFY(QFile::remove(fs.file_path(QStringLiteral("filler.bin"))));
    QVERIFY(write_generated_file(ui, path, content_of(20000)));
    QCOMPARE(read_all(path), content_of(20000));
}

// A file that a library writes itself, through the temporary path.
void TstStagedFile::library_output_data()
{
    QTest::addColumn<bool>("library_succeeds");
    QTest::addColumn<bool>("sync_fails");
    QTest::newRow("written and committed") << true << false;
    QTest::newRow("library gives up") << false << false;
    QTest::newRow("sync of the library's file fails") << true << true;
}

void TstStagedFile::library_output()
{
    QFETCH(bool, library_succeeds);
    QFETCH(bool, sync_fails);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("750000001.2024.tableaux.pdf"));
    write_raw(path, k_earlier);
    // With the largest possible room the Write step does not fail, so these ops behave like the
    // system's own unless the sync is to fail.
    FullDiskOps ops(sync_fails ? FullDiskOps::Sync : FullDiskOps::Write, std::numeric_limits<qint64>::max());
    const ScopedFileOps seam(ops);
    ScriptedUi ui;
    // The callback reports success with nullopt and failure with a text.
    const bool written = write_generated_file_with(ui, path, [&](const QString& temp) -> std::optional<QString> {
        // On failure QCOMPARE runs a plain `return;`, which a lambda returning an optional cannot
        // contain, so the checks sit in an inner lambda that returns nothing.
        [&] {
            // The temporary file must be in the target's folder, because a rename replaces a file
            // in one step only within the same filesystem.
            QCOMPARE(QFileInfo(temp).absolutePath(), QFileInfo(path).absolutePath());
            write_raw(temp, "%PDF-1.4 new");
            }();
        // The library gives up after it has written the temporary file, so the listing at the end
        // also checks that this output is removed.
        if (!library_succeeds)
            return QStringLiteral("la bibliothèque a échoué");
        return std::nullopt;
    });
    QCOMPARE(written, library_succeeds && !sync_fails);
    QCOMPARE(ui.failures(), written ? 0 : 1);
    if (!written)
        QVERIFY2(ui.last_text().contains(QDir::toNativeSeparators(path)), qPrintable(ui.last_text()));
    QCOMPARE(read_all(path), written ? QByteArray("%PDF-1.4 new") : k_earlier);
    QCOMPARE(files_in(dir.path()), QStringList{QStringLiteral("750000001.2024.tableaux.pdf")});
}

QTEST_GUILESS_MAIN(TstStagedFile)
#include "tst_staged_file.moc"
