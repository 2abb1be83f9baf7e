#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tolka::test {

// A tmpfs of a few hundred kilobytes mounted on a fresh folder for the test's lifetime, to
// see what the program does when the medium is full. Mounting needs the super-user and a
// machine that allows it: when it cannot be had, `skip_reason()` says why.
class SmallFilesystem {
public:
    explicit SmallFilesystem(qint64 kilobytes);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& skip_reason() const { return m_skip_reason; }
    QString path() const { return m_dir.path(); }
    QString file_path(const QString& name) const { return m_dir.filePath(name); }

    // Fills what room is left with the file `name`, so that the next write fails for lack of
    // room; returns false when the filler could not be written at all.
    bool fill(const QString& name = QStringLiteral("filler.bin"));
    qint64 free_bytes() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_skip_reason;
};

} // namespace tolka::test

// Skips the test, with the reason, when the small filesystem could not be mounted.
#define TOLKA_REQUIRE_MOUNTED(fs)                                                                                           \
    do {                                                                                                                    \
        if (!(fs).mounted())                                                                                                \
            QSKIP(qPrintable((fs).skip_reason()));                                                                          \
    } while (false)
