#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolka::test {

class Workspace;

// Makes the workspace's database larger than `bytes` with data that does not compress.
void grow(Workspace& ws, int bytes);

// The full path of a program on PATH; the test fails, naming the missing package, when it
// is not installed.
QString required_program(const QString& name, const QString& package);

struct ProgramRun {
    int exit_code = -1;
    QByteArray output; // standard output
    QByteArray errors; // standard error
};
ProgramRun run_program(const QString& program, const QStringList& args, const QString& folder = QString());

QByteArray file_bytes(const QString& path);
// What an SQLite database file holds: its schema and every row of every table, as sorted
// texts. A snapshot holds the same as its source, not the same bytes.
QStringList database_content(const QString& path);
// The same for a database given as the bytes of its file.
QStringList database_content(const QByteArray& bytes);
// The files and sub-folders of a folder, hidden ones included, by name.
QStringList folder_files(const QString& folder);

} // namespace tolka::test
