// tolka_bench_compare [--repeat N] [--dir FOLDER]
//
// Builds the benchmark establishment with 1 500 sub-sections in 2024, copies it into 2023, then
// changes 2023 (charges down by a tenth, one sub-section in fifty renamed, one in a hundred
// removed) and loads a referential of one row per nature of work unit. Prints, as medians of N
// runs (3 by default), wall-clock and processor time of:
//   (a) reading both years and making the comparison's shown table, in this process;
//   (b) writing its CSV file and page as well (what the command does after start-up);
//   (c) the whole `tolka-cli compare` process, start-up included, when tolka-cli lies beside
//       this program (target under 1 s).

#include "support/establishment.h"
#include "support/measure.h"
#include "support/session.h"
#include "support/years.h"

#include "core/scripted_ui.h"
#include "core/working_state.h"
#include "data/database.h"
#include "entry/charges.h"
#include "review/comparison.h"
#include "review/referential.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <clocale>

using namespace tolka;
using namespace tolka::bench;

namespace {

const QString k_finess = QStringLiteral("750000098");
constexpr qint16 k_year = 2024;
constexpr qint16 k_previous = 2023;

QString figure(const Timings& t)
{
    return QString::number(t.wall_median(), 'f', 0) + QStringLiteral(" ms wall, ") + QString::number(t.cpu_median(), 'f', 0)
           + QStringLiteral(" ms processor");
}

void change_previous_year(Database& db)
{
    Transaction tx(db);
    const QVariantList year{k_finess, k_previous};
    db.exec(
        QStringLiteral("UPDATE charge SET groupe2 = groupe2 * 0.9, groupe3 = groupe3 * 0.9 WHERE finess = ? AND annee = ?"),
        year);
    db.exec(
        QStringLiteral("UPDATE SSI SET libelle = libelle || ' (ancien)' WHERE finess = ? AND annee = ? AND numSSI % 50 = 0"),
        year);
    const QString removed = QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND numSSI % 100 = 1");
    for (const char* table : {"charge", "effmed", "effnonmed"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE numSSI IN (%2)").arg(QLatin1String(table), removed), year);
    db.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ? AND numSSI % 100 = 1"), year);
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    const QStringList args = app.arguments().mid(1);
    Session session;
    if (!open_session(session, args, k_finess, k_year, out))
        return 1;
    const int repeat = session.repeat;
    const QString& dir = session.dir;
    WorkingState& state = session.state;
    ScriptedUi& ui = session.ui;
    const Sizes sizes = review_sizes();
    build_establishment(state.base, k_finess, k_year, sizes);
    add_staff_counts(state.base, k_finess, k_year);
    copy_year(state.base, k_finess, k_year, k_finess, k_previous);
    change_previous_year(state.base);
    QList<ReferentialRow> referential;
    for (const QString& nature : natures_uo())
        referential << ReferentialRow{QString(), nature, 10, 100, 1000};
    store_referential(state.base, referential);
    ui.clear();

    Timings table, files, process;
    qsizetype rows = 0;
    for (int r = 0; r < repeat; ++r) {
        measure(table, [&] {
            const std::optional<ShownTable> shown = comparison_shown_table(state, ui, std::nullopt);
            rows = shown ? shown->blocks.first().rows.size() : 0;
        });
        measure(files, [&] { write_comparison(state, ui, std::nullopt, false); });
    }
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolka-cli"));
    int exit_code = -1;
    if (QFileInfo(cli).isExecutable()) {
        // The first start of the day makes the day's backup: made here, it is not measured.
        QProcess first;
        first.start(cli, {QStringLiteral("--dir"), dir, QStringLiteral("info")});
        first.waitForFinished(-1);
        for (int r = 0; r < repeat; ++r) {
            measure(process, [&] {
                QProcess child;
                child.start(cli, {QStringLiteral("--dir"), dir, QStringLiteral("compare")});
                child.waitForFinished(-1);
                exit_code = child.exitCode();
            });
        }
    }
    out << "sub-sections: "
        << state.base.scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE annee = ?"), {k_year}).toInt() << " in "
        << k_year << ", "
        << state.base.scalar(QStringLiteral("SELECT count(*) FROM SSI WHERE annee = ?"), {k_previous}).toInt() << " in "
        << k_previous << "; rows of the comparison: " << rows
        << "; messages: " << (ui.texts().isEmpty() ? QStringLiteral("none") : ui.texts().join(QStringLiteral(" | ")))
        << Qt::endl;
    out << "(a) comparison table:    " << figure(table) << Qt::endl;
    out << "(b) with its two files:  " << figure(files) << Qt::endl;
    if (process.wall.isEmpty())
        out << "(c) tolka-cli compare:   not measured (no " << cli << ")" << Qt::endl;
    else
        out << "(c) tolka-cli compare:   " << QString::number(process.wall_median(), 'f', 0) << " ms wall (exit status "
            << exit_code << ")  (target under 1000 ms)" << Qt::endl;
    return 0;
}
