#pragma once

// Wall-clock and processor times of repeated measurements, and the set-up of the programs
// that open windows.

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace tolka::bench {

// Times of repeated measurements, in milliseconds: processor time is less disturbed than
// wall-clock time when other work shares the machine.
struct Timings {
    QList<double> wall;
    QList<double> cpu;
    double wall_median() const;
    double cpu_median() const;
};

// Processor time of the process so far, in milliseconds.
double cpu_ms();
// Processor time of the finished child processes so far, in milliseconds (0 where unknown).
double children_cpu_ms();
// "W ms (processor P ms)": the medians of the timings.
QString timings_text(const Timings& t);

// Runs `work` once and adds its times to `timings`.
template <typename Work>
void measure(Timings& timings, Work&& work)
{
    QElapsedTimer timer;
    const double cpu_start = cpu_ms();
    timer.start();
    work();
    timings.wall << timer.nsecsElapsed() / 1e6;
    timings.cpu << cpu_ms() - cpu_start;
}

// Runs `tolka-cli --dir DIR ARGS...` `repeat` times, adding each run's times to `timings`,
// after one unmeasured start (the first of the day makes the day's backup). Returns the last
// exit status, or -1 when there is no tolka-cli beside this program.
int measure_cli(Timings& timings, const QString& dir, const QStringList& args, int repeat);

// The value after `name` among the program's arguments; empty when not given.
QString option_value(const QStringList& args, const QString& name);
// The number after `name`, at least `least`; `fallback` when not given.
int number_option(const QStringList& args, const QString& name, int fallback, int least);

// The folder a benchmark works in: `given` (created when missing), or the temporary folder
// when none is given; empty, said on standard output, when it cannot be created.
QString working_folder(const QString& given, const QTemporaryDir& temporary);

// For the programs that open windows, before the application object is made: the offscreen
// platform unless QT_QPA_PLATFORM names another, without its notes on window hints.
void use_quiet_offscreen();

} // namespace tolka::bench
