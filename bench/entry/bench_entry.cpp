// Run with QT_QPA_PLATFORM=offscreen (set by default below). Targets: selecting a
// sub-section or a tab of the charges window with 600 sub-sections in the year, under 50 ms;
// opening the distribution window with 400 clinical sub-sections, under 300 ms.
#include "support/measure.h"

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges_window.h"
#include "entry/distribution_window.h"
#include "setup/charge_rows.h"
#include "setup/configuration.h"

#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tolka;

// A configured year whose sections hold `per_section[n - 1]` sub-sections in all.
struct Year {
    // The list is read by position: per_section[0] is the number of sub-sections wanted in section
    // 1, and so on. The year is first saved through the normal configuration, then each section is
    // topped up to its number.
    explicit Year(const QList<int>& per_section)
    {
        start_up(state, ui, dir.path());
        // The answers are queued before save_configuration is given ui.
        ui.script({Answer::Ok, Answer::No});
        save_configuration(state, ui, QStringLiteral("750000001"), 2024, QStringLiteral("Banc d'essai"));
        state.separateur_decimal = QLatin1Char(',');
        Transaction tx(state.base);
        Query ssi(state.base,
                  QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, 1, ?)"));
        for (int n = 1; n <= per_section.size(); ++n) {
            // Sub-sections already present count towards the number wanted: with 200 asked for and
            // 3 found, i runs from 3 to 199 and 197 are added. A section that already holds more
            // is left as it is. The count has no finess or year filter and relies on this new
            // folder holding a single year.
            const int existing = state.base.scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE numSI = ?"), {n}).toInt();
            for (int i = existing; i < per_section[n - 1]; ++i) {
                ssi.bind(state.finess_courant)
                    .bind(state.annee_courante)
                    .bind(n)
                    .bind(QStringLiteral("Unité %1").arg(i))
                    .exec();
                // The identifier is taken right after the sub-section's own insert, before another
                // insert can replace it, so that the charge row belongs to that sub-section.
                insert_charge_row(state.base, state.finess_courant, state.annee_courante, n, ssi.last_insert_id().toInt());
            }
        }
        tx.commit();
    }
    // Members are destroyed in reverse order, so the folder, declared first, goes last, after the
    // state with its open database.
    QTemporaryDir dir;
    WorkingState state;
    ScriptedUi ui;
};

void charges_select_subsection(benchmark::State& bench)
{
    Year year({100, 100, 100, 100, 100, 100});
    ChargesWindow window(year.state, year.ui);
    window.show();
    auto* list = window.findChild<QComboBox*>(QStringLiteral("cmbChoix"));
    int i = 0;
    for (auto _ : bench) {
        // Steps of 7 wrap round: with 600 entries, 595 is followed by 2, and as 7 and 600 share no
        // factor each entry comes up before one repeats. The list must not be empty, since its
        // count is the divisor.
        i = (i + 7) % list->count();
        list->setCurrentIndex(i);
        // Running the pending events inside the timed loop counts the repaint as well as the
        // selection.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(charges_select_subsection)->Unit(benchmark::kMillisecond);

void charges_select_tab(benchmark::State& bench)
{
    Year year({100, 100, 100, 100, 100, 100});
    ChargesWindow window(year.state, year.ui);
    window.show();
    auto* tabs = window.findChild<QTabBar*>(QStringLiteral("TabStrip1"));
    int i = 0;
    for (auto _ : bench) {
        i = (i + 1) % tabs->count();
        tabs->setCurrentIndex(i);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(charges_select_tab)->Unit(benchmark::kMillisecond);

// Opening the window; with `first`, every opening is the first one (all pairs inserted).
void distribution_open(benchmark::State& bench, bool first)
{
    Year year({200, 200, 1, 1, 2, 1});
    // Asking for at least one sub-section in section 4 guarantees this a row; min() over none
    // would give null, read as 0.
    const int distributing = year.state.base.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE numSI = 4")).toInt();
    for (auto _ : bench) {
        if (first) {
            bench.PauseTiming();
            // Emptying the pairs is not timed, but it makes the opening that follows insert them
            // all again.
            year.state.base.exec(QStringLiteral("DELETE FROM ssi_repuo"));
            bench.ResumeTiming();
        }
        auto window = std::make_unique<DistributionWindow>(
            year.state, year.ui, distributing, QStringLiteral("SI 4 - Laboratoires"), [] { return QStringLiteral("0"); });
        window->show();
        QCoreApplication::processEvents();
        bench.PauseTiming();
        // Closing is kept out of the figure, and the window is gone before the next round deletes
        // the pairs.
        window.reset();
        bench.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(distribution_open, again, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(distribution_open, first, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // This has to come before QApplication, which chooses its platform plugin while it is
    // constructed.
    tolka::bench::use_quiet_offscreen();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
