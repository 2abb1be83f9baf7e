#include "support/cli_runner.h"

#include <QProcess>

namespace tolka::test {

CliRun run_cli(const QString& dir, const QStringList& args)
{
    QProcess p;
    // Text mode: a Windows console program ends its lines with CR LF.
    p.start(qEnvironmentVariable("TOLKA_CLI"), QStringList{QStringLiteral("--dir"), dir} + args,
            QIODevice::ReadWrite | QIODevice::Text);
    CliRun r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace tolka::test
