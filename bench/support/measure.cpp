/*
 * Backs the timing template with medians and a processor clock, and prepares Qt for programs run
 * without a screen by filtering its messages and choosing a platform.
 */
#include "support/measure.h"

#include "support/establishment.h"

#include <QString>
#include <QtGlobal>

#include <ctime>

namespace tolka::bench {

double Timings::wall_median() const
{
    return median(wall);
}

double Timings::cpu_median() const
{
    return median(cpu);
}

double cpu_ms()
{
    // On Linux, clock() adds up all threads, so this time can exceed wall-clock time.
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

namespace {
void quiet(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (!text.contains(QLatin1String("propagateSizeHints")))
        qt_message_output(type, context, text);
}
} // namespace

void use_quiet_offscreen()
{
    qInstallMessageHandler(quiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace tolka::bench
