#pragma once

#include <QString>
#include <QStringList>

namespace tolka::test {

// One run of the real tolka-cli (path in the environment variable TOLKA_CLI) on a working folder.
struct CliRun {
    int status = -1; // -1 when the program did not finish or crashed
    QString out;
    QString err;

    QStringList out_lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

CliRun run_cli(const QString& dir, const QStringList& args);

} // namespace tolka::test
