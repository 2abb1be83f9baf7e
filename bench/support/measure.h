#pragma once

// Wall-clock and processor times of repeated measurements, and the set-up of the programs
// that open windows.

#include <QElapsedTimer>
#include <QList>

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

// For the programs that open windows, before the application object is made: the offscreen
// platform unless QT_QPA_PLATFORM names another, without its notes on window hints.
void use_quiet_offscreen();

} // namespace tolka::bench
