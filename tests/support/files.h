#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTest>

namespace tolka::test {

// The bytes of a file; empty when it cannot be read.
inline QByteArray read_all(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes a file as a test's starting point (the test fails when it cannot).
inline void write_raw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Every file of a folder, hidden ones included, with its bytes: what a failed command must
// leave as it was.
inline QMap<QString, QByteArray> folder_contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, read_all(dir.filePath(name)));
    return files;
}

} // namespace tolka::test
