/*
 * Compares a file made by a test with its stored reference, byte for byte. matches_reference reads
 * the made file first, then either overwrites the reference with it in update mode or compares the
 * two. On a mismatch it writes the made bytes under the actual-output folder and describes the
 * first differing line. The difference text is set only when the answer is false.
 */
#include "support/reference.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtGlobal>

namespace tolka::test {

namespace {

// *ok tells an unreadable file from an empty one, since both give empty bytes.
QByteArray bytes_of(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

bool write_bytes(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile f(path);
    // QFile buffers its writes, so the flush is needed for a late write error to reach the result.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// A line of a generated file, shown with its line end and any byte outside printable ASCII
// written as \xNN, so that a difference of encoding or of line end shows.
QString shown_line(const QByteArray& line)
{
    QString out;
    for (char ch : line) {
        // Plain char may be signed: without the cast a byte such as 0xC3 could be negative and
        // would not print as \xc3.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F)
            out += QLatin1Char(ch);
        else if (b == '\r')
            out += QStringLiteral("\\r");
        else if (b == '\n')
            out += QStringLiteral("\\n");
        else
            out += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QList<QByteArray> lines_of(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        // Each line keeps its line feed, so "a\nb" gives "a\n" and "b", and a missing final line
        // end counts as a difference.
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        lines << bytes.mid(start, next - start);
        start = next;
    }
    return lines;
}

QString first_difference(const QByteArray& made, const QByteArray& expected)
{
    const QList<QByteArray> a = lines_of(made);
    const QList<QByteArray> b = lines_of(expected);
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // value() gives an empty array past the end, which differs from any real line because
        // lines_of makes none that is empty.
        const QByteArray x = a.value(i), y = b.value(i);
        if (x != y)
            return QStringLiteral("line %1 of %2 made, %3 expected:\n   made: %4\n   expected: %5")
                .arg(i + 1)
                .arg(a.size())
                .arg(b.size())
                .arg(i < a.size() ? shown_line(x) : QStringLiteral("(none)"),
                     i < b.size() ? shown_line(y) : QStringLiteral("(none)"));
    }
    return QString();
}

} // namespace

bool matches_reference(const QString& path, const QString& name, QString* difference)
{
    const QString reference = QDir(QStringLiteral(TOLKA_REFERENCE_DIR)).filePath(name);
    bool made_ok = false;
    const QByteArray made = bytes_of(path, &made_ok);
    if (!made_ok) {
        *difference = QStringLiteral("no file was made at ") + path;
        return false;
    }
    // Comes before the reference is read, so that a new reference can be created.
    if (qEnvironmentVariableIntValue("TOLKA_UPDATE_REFERENCE") == 1) {
        if (write_bytes(reference, made))
            return true;
        *difference = QStringLiteral("cannot write the reference ") + reference;
        return false;
    }
    bool expected_ok = false;
    const QByteArray expected = bytes_of(reference, &expected_ok);
    // Without expected_ok, an empty made file would match a missing reference.
    if (expected_ok && made == expected)
        return true;
    const QString kept = QDir(QStringLiteral(TOLKA_REFERENCE_ACTUAL_DIR)).filePath(name);
    write_bytes(kept, made);
    *difference = (expected_ok ? first_difference(made, expected)
                               : QStringLiteral("no reference ") + reference
                                     + QStringLiteral(" (TOLKA_UPDATE_REFERENCE=1 writes it)"))
                  + QStringLiteral("\n   the file made is kept as ") + kept;
    return false;
}

} // namespace tolka::test
