#pragma once

#include <QByteArray>
#include <QFile>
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

} // namespace tolka::test
