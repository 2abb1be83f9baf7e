// tolka_bench_handover [--subsections N] [--dir FOLDER]
//
// Builds a large establishment in a fresh database (N sub-sections, 5 000 by default, shared
// among the sections as in the tables benchmark's establishment: 34 % in each of sections 1
// and 2, 12.7 % in each of sections 4 and 6, 5 % in section 5, 1.7 % in section 3; every amount
// filled, each medico-technical sub-section giving work units to 40 clinical ones, staff counts
// for every sub-section), runs the generation once, then
// writes the workbook and the PDF document of every table, each in a process of its own (this
// program again, with --child), and prints for each the wall-clock time, the processor time, the
// peak resident memory of that process and the file's size. With --dir, the folder keeps the
// database and the two files.

#include "support/establishment.h"
#include "support/measure.h"
#include "support/years.h"

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "data/database.h"
#include "handover/handover.h"
#include "tables/generation.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_finess = QStringLiteral("750000098");
constexpr qint16 k_year = 2024;

Sizes sizes_for(int subsections)
{
    // The tables benchmark's establishment, scaled.
    Sizes sizes;
    int base = 0;
    for (int count : sizes.section)
        base += count;
    const Sizes shares = sizes;
    int given = 0;
    for (int i = 5; i > 0; --i) {
        sizes.section[i] = std::max(1, static_cast<int>(double(subsections) * shares.section[i] / base + 0.5));
        given += sizes.section[i];
    }
    sizes.section[0] = std::max(1, subsections - given);
    sizes.receivers = 40;
    return sizes;
}

// In the child: one file written in this process; prints its times, peak memory and size.
int child(const QString& kind, const QString& dir)
{
    QTextStream out(stdout);
    WorkingState state;
    ScriptedUi ui;
    if (start_up(state, ui, dir) != StartupResult::Ready) {
        out << "start-up failed: " << ui.texts().join(QStringLiteral(" | ")) << Qt::endl;
        return 1;
    }
    Timings timings;
    std::optional<QString> path;
    measure(timings, [&] {
        path = kind == QLatin1String("workbook") ? write_workbook(state, ui, false) : write_pdf(state, ui, false);
    });
    if (!path) {
        out << "not written: " << ui.texts().join(QStringLiteral(" | ")) << Qt::endl;
        return 1;
    }
    out << fixed(timings.wall_median(), 0) << ' ' << fixed(timings.cpu_median(), 0) << ' ' << peak_kb() << ' '
        << QFileInfo(*path).size() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    use_quiet_offscreen();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--child"))
        return child(args.at(1), args.at(2));

    QTextStream out(stdout);
    const int subsections = number_option(args, QStringLiteral("--subsections"), 5000, 10);
    QTemporaryDir temporary;
    const QString dir = working_folder(option_value(args, QStringLiteral("--dir")), temporary);
    if (dir.isEmpty())
        return 1;

    {
        WorkingState state;
        ScriptedUi ui;
        if (QString error; !configure(state, ui, dir, k_finess, k_year, &error)) {
            out << error << Qt::endl;
            return 1;
        }
        Timings build;
        measure(build, [&] {
            build_establishment(state.base, k_finess, k_year, sizes_for(subsections));
            add_staff_counts(state.base, k_finess, k_year);
        });
        Timings run;
        ui.clear();
        measure(run, [&] { run_generation(state, ui); });
        out << "establishment: " << whole_text(subsections) << " sub-sections, "
            << whole_text(state.base.scalar(QStringLiteral("SELECT count(*) FROM tableaux")).toLongLong())
            << " cells, built in " << fixed(build.wall_median() / 1000.0, 1) << " s, generated in "
            << fixed(run.wall_median() / 1000.0, 1) << " s" << Qt::endl;
    }

    int status = 0;
    for (const QString& kind : {QStringLiteral("workbook"), QStringLiteral("pdf")}) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind, dir});
        p.waitForFinished(-1);
        const QStringList figures = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (p.exitCode() != 0 || figures.size() != 4) {
            out << kind << ": failed: " << figures.join(QLatin1Char(' ')) << Qt::endl;
            status = 1;
            continue;
        }
        out << kind << ": " << figures.at(0) << " ms (processor " << figures.at(1) << " ms), peak memory "
            << fixed(figures.at(2).toDouble() / 1024.0, 0) << " MB (target under 300 MB), "
            << fixed(figures.at(3).toDouble() / 1048576.0, 1) << " MB" << Qt::endl;
    }
    return status;
}
