// tolka_bench_dashboard [--repeat N] [--dir FOLDER]
//
// Builds the benchmark establishment with 1 500 sub-sections in 2024 and copies it into 2023,
// with its group-3 charges up by a fifth in one sub-section in seven there, and loads a
// referential of one row per nature of work unit. Prints, as medians of N runs (3 by
// default), wall-clock and processor time of:
//   (a) reading both years into the dashboard's charts, in this process;
//   (b) writing its PDF document as well (what the command does after start-up);
//   (c) the whole `tolka-cli dashboard` process, start-up included, when tolka-cli lies beside
//       this program (target under 1 s).

#include "support/establishment.h"
#include "support/measure.h"
#include "support/session.h"
#include "support/years.h"

#include "core/scripted_ui.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges.h"
#include "review/dashboard.h"
#include "review/referential.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_dashboard_finess = QStringLiteral("750000097");
constexpr qint16 k_dashboard_year = 2024;
constexpr qint16 k_dashboard_previous = 2023;

} // namespace

int main(int argc, char** argv)
{
    // The PDF is laid out by Qt's painter, without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    Session session;
    if (!open_session(session, args, k_dashboard_finess, k_dashboard_year, out))
        return 1;
    const int repeat = session.repeat;
    const QString& dir = session.dir;
    WorkingState& state = session.state;
    ScriptedUi& ui = session.ui;
    const Sizes sizes = review_sizes();
    build_establishment(state.base, k_dashboard_finess, k_dashboard_year, sizes);
    copy_year(state.base, k_dashboard_finess, k_dashboard_year, k_dashboard_finess, k_dashboard_previous);
    state.base.exec(
        QStringLiteral("UPDATE charge SET groupe3 = groupe3 * 1.2 WHERE finess = ? AND annee = ? AND numSSI % 7 = 0"),
        {k_dashboard_finess, k_dashboard_previous});
    QList<ReferentialRow> referential;
    for (const QString& nature : natures_uo())
        referential << ReferentialRow{QString(), nature, 10, 100, 1000};
    store_referential(state.base, referential);
    ui.clear();

    Timings charts, document, process;
    qsizetype costs = 0;
    for (int r = 0; r < repeat; ++r) {
        measure(charts, [&] {
            const std::optional<QList<DashboardChart>> read = read_dashboard_charts(state, ui);
            costs = read ? read->at(2).categories.size() : 0;
        });
        measure(document, [&] { write_dashboard(state, ui, false); });
    }
    const int exit_code = measure_cli(process, dir, {QStringLiteral("dashboard")}, repeat);
    out << "sub-sections: "
        << state.base.scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE annee = ?"), {k_dashboard_year}).toInt()
        << " a year; section-4 costs drawn: " << costs
        << "; messages: " << (ui.texts().isEmpty() ? QStringLiteral("none") : ui.texts().join(QStringLiteral(" | ")))
        << Qt::endl;
    out << "(a) charts' data:         " << timings_text(charts) << Qt::endl;
    out << "(b) with the PDF:         " << timings_text(document) << Qt::endl;
    if (exit_code < 0)
        out << "(c) tolka-cli dashboard:  not measured (no tolka-cli beside this program)" << Qt::endl;
    else
        out << "(c) tolka-cli dashboard:  " << QString::number(process.wall_median(), 'f', 0) << " ms wall (exit status "
            << exit_code << ")  (target under 1000 ms)" << Qt::endl;
    return 0;
}
