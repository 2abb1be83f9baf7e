#include "support/measure.h"

#include "support/establishment.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtGlobal>

#include <algorithm>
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
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

QString option_value(const QStringList& args, const QString& name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

int number_option(const QStringList& args, const QString& name, int fallback, int least)
{
    const QString value = option_value(args, name);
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

void use_quiet_offscreen()
{
    qInstallMessageHandler(quiet);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace tolka::bench
