/*
 * Supplies the timing side of the benchmarks: processor clocks, medians as text, repeated runs of
 * tolka-cli, and the reading of options and working folder. Both clocks are running totals, so a
 * duration is the difference of two readings, as measure() takes it.
 */
#include "support/measure.h"

#include "support/establishment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtGlobal>

#include <algorithm>
#include <ctime>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace tolka::bench {

double Timings::wall_median() const
{
    return median(wall);
}

double Timings::cpu_median() const
{
    return median(cpu);
}

double children_cpu_ms()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    // Only children that have ended and been waited for are counted, so wait for the process
    // before reading. User and system time are added.
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
#else
    return 0.0;
#endif
}

QString timings_text(const Timings& t)
{
    return fixed(t.wall_median(), 1) + QStringLiteral(" ms (processor ") + fixed(t.cpu_median(), 1) + QStringLiteral(" ms)");
}

int measure_cli(Timings& timings, const QString& dir, const QStringList& args, int repeat)
{
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolka-cli"));
    if (!QFileInfo(cli).isExecutable())
        return -1;
    const QStringList in_dir = QStringList{QStringLiteral("--dir"), dir};
    QProcess first;
    first.start(cli, in_dir + QStringList{QStringLiteral("info")});
    // -1 waits without limit; the default would give up after 30 seconds.
    first.waitForFinished(-1);
    int exit_code = -1;
    for (int r = 0; r < repeat; ++r) {
        // The process object is made inside the timed work, so each run pays for its own start.
        measure(timings, [&] {
            QProcess child;
            child.start(cli, in_dir + args);
            child.waitForFinished(-1);
            exit_code = child.exitCode();
        });
    }
    return exit_code;
}

double cpu_ms()
{
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

QString option_value(const QStringList& args, const QString& name)
{
    // The first occurrence counts, and a name in last place is treated as not given.
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

int number_option(const QStringList& args, const QString& name, int fallback, int least)
{
    const QString value = option_value(args, name);
    // Text that is no number converts to 0 and is raised to the minimum, not replaced by the
    // fallback: "--repeat abc" with least 1 gives 1.
    return value.isEmpty() ? fallback : std::max(least, value.toInt());
}

QString working_folder(const QString& given, const QTemporaryDir& temporary)
{
    if (given.isEmpty())
        return temporary.path();
    if (!QDir().mkpath(given)) {
        QTextStream(stdout) << "cannot create the folder " << given << Qt::endl;
        return QString();
    }
    return given;
}

namespace {
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")))
        qt_message_output(type, context, text);
}
} // namespace

// Qt picks its platform while the application object is constructed, so a later call would not
// change it.
void use_quiet_offscreen()
{
    qInstallMessageHandler(quiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace tolka::bench
