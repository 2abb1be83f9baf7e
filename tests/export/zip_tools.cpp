#include "zip_tools.h"

#include "support/workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace tolka::test {

void grow(Workspace& ws, int bytes)
{
    Transaction t(ws.db());
    ws.db().exec(QStringLiteral("CREATE TABLE scratch (b BLOB)"));
    for (int written = 0; written < bytes; written += 200000)
        ws.db().exec(QStringLiteral("INSERT INTO scratch (b) VALUES (randomblob(?))"), {200000});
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
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList folder_files(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace tolka::test
