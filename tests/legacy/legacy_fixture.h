#pragma once

#include <QCryptographicHash>
#include <QFile>
#include <QString>

namespace tolka::test {

// An Access file of tests/data/legacy.
inline QString legacy_file(const QString& name)
{
    return QStringLiteral(TOLKA_LEGACY_DATA "/") + name;
}

inline QByteArray file_checksum(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

// A copy of the first `bytes` bytes of a file (a file cut short), or of all of it.
inline bool copy_file(const QString& from, const QString& to, qint64 bytes = -1)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = bytes < 0 ? in.readAll() : in.read(bytes);
    return out.write(data) == data.size();
}

} // namespace tolka::test
