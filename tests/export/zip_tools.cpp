/*
 * Helpers that let a test enlarge a database, run outside programs and compare what files and
 * folders hold. Failures mostly come back as values: an exit code of -1, an empty array or a
 * one-entry list, so the caller has to check them. Database contents become lists of text in a
 * repeatable order, and the overload taking bytes goes through a temporary file to reach the one
 * taking a path.
 */
#include "zip_tools.h"

#include "data/database.h"
#include "support/workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tolka::test {

void grow(Workspace& ws, int bytes)
{
    // Cells of an establishment of no year anyone opens, holding random bytes: a database of
    // the program's own tables that no compression makes smaller.
    Transaction t(ws.db());
    // Sizes round up to whole blobs: 500000 bytes gives rows at 0, 200000 and 400000, 600000 bytes
    // in all. The running count doubles as ligne, so each row of one call has its own.
    for (int written = 0; written < bytes; written += 200000)
        ws.db().exec(QStringLiteral("INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) "
                                    "VALUES (99, ?, 0, randomblob(?), 'remplissage', 1900)"),
                     {written, 200000});
    t.commit();
}

QString required_program(const QString& name, const QString& package)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("The program %s is not on PATH: install the Debian package %s.", qPrintable(name), qPrintable(package));
    return path;
}

ProgramRun run_program(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    ProgramRun run;
    // A program that cannot start or runs past five minutes keeps the default exit code of -1, the
    // same as a crash, with both outputs empty.
    if (!process.waitForStarted() || !process.waitForFinished(300000))
        return run;
    run.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList folder_files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QStringList database_content(const QString& path)
{
    Database db;
    if (const std::optional<QString> problem = db.open(path))
        return {QStringLiteral("unreadable: ") + *problem};
    QStringList out;
    QStringList tables;
    Query schema(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    schema.exec();
    while (schema.next()) {
        out << schema.value(0).toString() + QLatin1Char(' ') + schema.value(2).toString();
        if (schema.value(0).toString() == QLatin1String("table"))
            tables << schema.value(1).toString();
    }
    // The schema query lists tables by name, but these rows come back in no promised order, so
    // they are sorted within each table.
    for (const QString& table : tables) {
        QStringList rows;
        const int columns = db.scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info(?)"), {table}).toInt();
        // Table names come from the file's own schema, not from a user.
        Query q(db, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        q.exec();
        while (q.next()) {
            QStringList row{table};
            for (int i = 0; i < columns; ++i)
                row << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            rows << row.join(QLatin1Char('|'));
        }
        rows.sort();
        out << rows;
    }
    return out;
}

QStringList database_content(const QByteArray& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.mdb"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return {QStringLiteral("not written")};
    // Closing flushes buffered bytes to disk before the database opens the file by its path.
    f.close();
    return database_content(path);
}

} // namespace tolka::test
