// tolka_bench_controls [--repeat N] [--dir FOLDER]
//
// Builds the benchmark establishment at 1 500 sub-sections (510 in each of sections 1 and 2,
// 190 in each of sections 4 and 6, 75 in section 5, 25 in section 3, every amount filled, each
// medico-technical sub-section giving work units to 40 clinical ones), staff counts for every
// sub-section, the same year copied as the year before, and a referential of costs per work
// unit (one row per nature, one per medico-technical activity). Then prints, as medians of N
// runs (3 by default), wall-clock and processor time of:
//   (a) the controls of the year in this process (run_controls);
//   (b) the whole `tolka-cli check` process, start-up and files included (target under 1 s);
// and the number of findings.

#include "support/establishment.h"
#include "support/measure.h"
#include "support/session.h"
#include "support/years.h"

#include "core/scripted_ui.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges.h"
#include "review/controls.h"
#include "review/referential.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_finess = QStringLiteral("750000096");
constexpr qint16 k_year = 2024;

// A range per nature of work unit, and one per medico-technical activity of the year.
QList<ReferentialRow> benchmark_referential(Database& db)
{
    QList<ReferentialRow> rows;
    for (const QString& nature : natures_uo())
        rows << ReferentialRow{QString(), nature, 1, 50, 500};
    Query q(db, QStringLiteral("SELECT DISTINCT libelle FROM SSI WHERE finess = ? AND annee = ? AND numSI IN (4, 6)"));
    q.bind(k_finess).bind(k_year).exec();
    while (q.next())
        rows << ReferentialRow{q.text(QStringLiteral("libelle")), QString(), 5, 60, 400};
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    const QStringList args = QCoreApplication::arguments().mid(1);
    Session session;
    if (!open_session(session, args, k_finess, k_year, out))
        return 1;
    const int repeat = session.repeat;
    const QString& dir = session.dir;
    WorkingState& state = session.state;
    Sizes sizes;
    const int sections[6] = {510, 510, 25, 190, 75, 190};
    std::copy(std::begin(sections), std::end(sections), std::begin(sizes.section));
    sizes.receivers = 40;
    const Shape shape = build_establishment(state.base, k_finess, k_year, sizes);
    add_staff_counts(state.base, k_finess, k_year);
    state.base.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ?"), {k_finess, k_year - 1});
    copy_year(state.base, k_finess, k_year, k_finess, k_year - 1);
    store_referential(state.base, benchmark_referential(state.base));
    out << "establishment: " << whole_text(shape.charge_rows) << " sub-sections, "
        << whole_text(
               state.base.scalar(QStringLiteral("SELECT count(*) FROM ssi_repuo WHERE annee = ?"), {k_year}).toLongLong())
        << " work-unit pairs a year, two years" << Qt::endl;

    // (a) in this process
    Timings inside;
    qsizetype findings = 0;
    for (int i = 0; i < repeat; ++i)
        measure(inside, [&] { findings = run_controls(state.base, k_finess, k_year).size(); });

    // (b) the command-line process
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolka-cli"));
    Timings process;
    int exit_code = -1;
    if (QFileInfo(cli).isExecutable()) {
        // The first start of the day makes the day's backup: made here, it is not measured.
        QProcess first_start;
        first_start.start(cli, {QStringLiteral("--dir"), dir, QStringLiteral("info")});
        first_start.waitForFinished(-1);
        for (int i = 0; i < repeat; ++i) {
            QProcess child;
            child.setStandardOutputFile(QProcess::nullDevice());
            QElapsedTimer timer;
            const double cpu_before = children_cpu_ms();
            timer.start();
            child.start(cli, {QStringLiteral("--dir"), dir, QStringLiteral("check")});
            child.waitForFinished(-1);
            process.wall << timer.nsecsElapsed() / 1e6;
            process.cpu << children_cpu_ms() - cpu_before;
            exit_code = child.exitCode();
        }
    }

    out << "findings: " << whole_text(findings) << Qt::endl;
    out << "(a) controls in this process: " << timings_text(inside) << Qt::endl;
    if (process.wall.isEmpty())
        out << "(b) tolka-cli check: not measured (no " << cli << ")" << Qt::endl;
    else
        out << "(b) tolka-cli check: " << timings_text(process) << " (exit status " << exit_code
            << ")  (target under 1000 ms)" << Qt::endl;
    return 0;
}
