// tolka_bench_years [--repeat N] [--years N] [--dir FOLDER]
//
// Builds two databases around the benchmark establishment (see tolka_bench_tables) in 2024:
//   one year:     that establishment-year alone;
//   twenty years: the same establishment in N years (20 by default, up to 2024) and a second
//                 establishment in the same years, every year's cells stored as a generation
//                 run leaves them;
// and measures 2024 in each, one database after the other at every repetition: start-up to
// the main window shown (not the first start of the day, which also makes the day's backup), the generation run, opening the
// charges window, the two staff tables and rendering the six tables. Prints the medians of N repetitions (3 by default),
// wall-clock and processor time, the ratio of twenty years to one year (target at most 1.15: the cost follows the work, not
// the size of the file) and the peak resident memory of each database's measurements (target under 200 MB). Run offscreen
// unless QT_QPA_PLATFORM says otherwise.

#include "support/establishment.h"
#include "support/measure.h"
#include "support/years.h"

#include "app/main_window.h"
#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges_window.h"
#include "staff/staff_tables.h"
#include "tables/generation.h"
#include "tables/rendering.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>
#include <memory>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_finess = QStringLiteral("750000099");
// After the first in the tables' index (finess, annee, ...), so that the year measured lies amid
// the others' rows, as most years of a real file do, not at the end of the index.
const QString k_second_finess = QStringLiteral("750000100");
constexpr qint16 k_year = 2024;

struct Subject {
    QString name;
    QString dir;
    Timings startup, run, charges, staff, render;
    qint64 peak = -1;
};

// The benchmark establishment in `first` .. k_year, generated in `first` and copied forward
// year after year, with the second establishment beside it when `second` is set. k_year is the
// configured year.
bool build_database(const QString& dir, qint16 first, bool second, QTextStream& out)
{
    QDir().mkpath(dir);
    WorkingState state;
    ScriptedUi ui;
    QString error;
    if (!configure(state, ui, dir, k_finess, first, &error)) {
        out << error << Qt::endl;
        return false;
    }
    build_establishment(state.base, k_finess, first);
    add_staff_counts(state.base, k_finess, first);
    const GenerationResult result = run_generation(state, ui);
    if (result.failed) {
        out << "generation failed: " << ui.texts().join(QStringLiteral(" | ")) << Qt::endl;
        return false;
    }
    for (int year = first; year <= k_year; ++year) {
        if (year > first)
            copy_year(state.base, k_finess, first, k_finess, static_cast<qint16>(year));
        if (second)
            copy_year(state.base, k_finess, first, k_second_finess, static_cast<qint16>(year));
    }
    state.base.exec(QStringLiteral("UPDATE config SET annee = ?"), {int{k_year}});
    // The first start of the day makes the day's backup: made here, it is not measured.
    WorkingState first_start;
    start_up(first_start, ui, dir);
    return true;
}

void measure_subject(Subject& s)
{
    reset_peak();
    auto state = std::make_unique<WorkingState>();
    ScriptedUi ui;
    std::unique_ptr<MainWindow> main_window;
    measure(s.startup, [&] {
        start_up(*state, ui, s.dir);
        main_window = std::make_unique<MainWindow>(*state, ui);
        main_window->show();
        QCoreApplication::processEvents();
    });
    measure(s.run, [&] { run_generation(*state, ui); });
    measure(s.charges, [&] {
        ChargesWindow window(*state, ui);
        window.show();
        QCoreApplication::processEvents();
    });
    measure(s.staff, [&] {
        medical_staff_table(*state, ui);
        nonmedical_staff_tables(*state, ui);
    });
    measure(s.render, [&] {
        for (const StoredTable& t : stored_tables())
            write_table_files(*state, ui, t, false);
    });
    main_window.reset();
    state.reset();
    s.peak = std::max(s.peak, peak_kb());
}

} // namespace

int main(int argc, char** argv)
{
    tolka::bench::use_quiet_offscreen();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int repeat = 3;
    int years = 20;
    QString dir;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--repeat"))
            repeat = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--years"))
            years = std::clamp(args.at(i + 1).toInt(), 2, 100);
        else if (args.at(i) == QLatin1String("--dir"))
            dir = args.at(i + 1);
    }
    QTemporaryDir temporary;
    if (dir.isEmpty())
        dir = temporary.path();

    Subject one;
    one.name = QStringLiteral("one year");
    one.dir = QDir(dir).filePath(QStringLiteral("one-year"));
    Subject many;
    many.name = QStringLiteral("%1 years").arg(years);
    many.dir = QDir(dir).filePath(QStringLiteral("%1-years").arg(years));
    Timings build;
    bool built = true;
    measure(build, [&] {
        built = build_database(one.dir, k_year, false, out)
                && build_database(many.dir, static_cast<qint16>(k_year - years + 1), true, out);
    });
    if (!built)
        return 1;
    const auto size_mb = [](const Subject& s) {
        return fixed(QFileInfo(QDir(s.dir).filePath(database_file_name())).size() / 1048576.0, 1);
    };
    out << "databases built in " << fixed(build.wall_median() / 1000.0, 1) << " s: one year " << size_mb(one) << " MB, "
        << many.name << " and a second establishment " << size_mb(many) << " MB" << Qt::endl;

    for (int i = 0; i < repeat; ++i) {
        measure_subject(one);
        measure_subject(many);
    }

    const auto row = [&](const char* label, const Timings Subject::*what) {
        const Timings& a = one.*what;
        const Timings& b = many.*what;
        const auto ratio = [](double x, double y) { return fixed(y > 0 ? x / y : 0.0, 2); };
        out << QString::fromLatin1(label).leftJustified(26) << fixed(a.wall_median(), 1).rightJustified(9) << " ms"
            << fixed(b.wall_median(), 1).rightJustified(9) << " ms"
            << ratio(b.wall_median(), a.wall_median()).rightJustified(7) << "   processor"
            << fixed(a.cpu_median(), 1).rightJustified(9) << " ms" << fixed(b.cpu_median(), 1).rightJustified(9) << " ms"
            << ratio(b.cpu_median(), a.cpu_median()).rightJustified(7) << Qt::endl;
    };
    out << QStringLiteral("medians of %1 runs").arg(repeat).leftJustified(26)
        << QStringLiteral("one year").rightJustified(12) << many.name.rightJustified(12)
        << QStringLiteral("ratio").rightJustified(7) << "   (target: ratio at most 1.15)" << Qt::endl;
    row("start-up to main window", &Subject::startup);
    row("generation run", &Subject::run);
    row("opening the charges window", &Subject::charges);
    row("staff tables", &Subject::staff);
    row("rendering, 6 tables", &Subject::render);
    const auto peak = [](const Subject& s) {
        return s.peak < 0 ? QStringLiteral("unknown") : fixed(s.peak / 1024.0, 1) + QStringLiteral(" MB");
    };
    out << "peak memory: one year " << peak(one) << ", " << many.name << " " << peak(many) << "  (target under 200 MB)"
        << Qt::endl;
    return 0;
}
