// tolka_bench_tables [--repeat N] [--dir FOLDER]
//
// Builds the benchmark establishment in a fresh database (400 sub-sections in sections 1 and
// 2, 150 in sections 4 and 6, 30 in section 5, 10 in section 3, every amount filled, every one
// of the 60 000 pairs of work units) and measures, in the same process:
//   (a) the whole generation run with the builders linked in;
//   (b) inserting the same number of cells into `tableaux` with one prepared statement in one
//       transaction;
//   (c) rendering the six tables (CSV file and page each);
//   (d) the workbook of every table and (e) the PDF document of every table.
// Each figure is the median of N repetitions (3 by default). The peak resident memory of the
// run is read from the kernel. When the linked builders write no cell, (b) and (c) work on
// cells laid out like the six tables of this establishment.

#include "support/establishment.h"
#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "core/numbers.h"
#include "data/database.h"
#include "handover/handover.h"
#include "setup/configuration.h"
#include "tables/cell_store.h"
#include "tables/generation.h"
#include "tables/rendering.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <clocale>

using namespace tolka;
using namespace tolka::bench;

namespace {

struct StoredCell {
    qint16 numero;
    qint16 ligne;
    qint16 colonne;
    QString valeur;
};

const QString k_finess = QStringLiteral("750000099");
constexpr qint16 k_year = 2024;
// Cells laid out like the six tables of this establishment, for when the builders write none.
QList<StoredCell> layout_cells(const Shape& s)
{
    QList<StoredCell> cells;
    const auto rect = [&cells](qint16 numero, int first, int rows, int columns) {
        for (int r = first; r < first + rows; ++r)
            for (int c = first; c < first + columns; ++c) {
                const QString text = (r == 0 || c == 0) ? QStringLiteral("Libellé %1").arg(c + r)
                                                        : plain_text(amount(r, c) / 3.0);
                cells << StoredCell{numero, static_cast<qint16>(r), static_cast<qint16>(c), text};
            }
    };
    const int receivers_1b = s.clinical + s.section6;
    rect(Table1, 0, 13, s.charge_rows + 2);
    rect(Table1B, 0, 11, receivers_1b + 2);
    rect(Table1C, 0, s.medico + 1, s.clinical + 3);
    rect(Table2, 0, s.medico + 2 + 4, s.clinical + 4);
    rect(TableSynthese, 1, s.clinical + 3, 2);
    rect(TableFinal, 1, 16, 2);
    return cells;
}

QList<StoredCell> stored_cells(Database& db, qint16 annee)
{
    QList<StoredCell> cells;
    Query q(db, QStringLiteral("SELECT numero, ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ?"));
    q.bind(k_finess).bind(annee).exec();
    while (q.next())
        cells << StoredCell{static_cast<qint16>(q.value(0).toInt()), static_cast<qint16>(q.value(1).toInt()),
                            static_cast<qint16>(q.value(2).toInt()), q.value(3).toString()};
    return cells;
}

} // namespace

int main(int argc, char** argv)
{
    // The PDF document is laid out with Qt's fonts, which want a GUI application (no display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    QStringList args = QGuiApplication::arguments().mid(1);
    int repeat = 3;
    QString dir;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--repeat"))
            repeat = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--dir"))
            dir = args.at(i + 1);
    }
    QTemporaryDir temporary;
    if (dir.isEmpty())
        dir = temporary.path();
    else if (!QDir().mkpath(dir)) {
        out << "cannot create the folder " << dir << Qt::endl;
        return 1;
    }

    WorkingState state;
    ScriptedUi ui;
    if (start_up(state, ui, dir) == StartupResult::Failed) {
        out << "start-up failed: " << ui.texts().join(QStringLiteral(" | ")) << Qt::endl;
        return 1;
    }
    ui.script({Answer::Ok, Answer::No});
    if (save_configuration(state, ui, k_finess, k_year, QStringLiteral("Établissement de mesure")) != SaveOutcome::Saved) {
        out << "configuration failed: " << ui.texts().join(QStringLiteral(" | ")) << Qt::endl;
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    const Shape shape = build_establishment(state.base, k_finess, k_year);
    out << "establishment: " << whole_text(shape.charge_rows) << " sub-sections, "
        << whole_text(state.base.scalar(QStringLiteral("SELECT count(*) FROM ssi_repuo")).toLongLong())
        << " work-unit pairs, built in " << fixed(timer.elapsed() / 1000.0, 2) << " s" << Qt::endl;

    // (a) the generation run
    QList<double> run_ms;
    qint64 run_peak = -1;
    const bool peak_reset = reset_peak();
    int messages = 0;
    for (int i = 0; i < repeat; ++i) {
        ui.clear();
        timer.restart();
        const GenerationResult result = run_generation(state, ui);
        run_ms << timer.nsecsElapsed() / 1e6;
        messages = result.messages;
    }
    run_peak = peak_kb();
    const QStringList run_texts = ui.texts();
    QList<StoredCell> cells = stored_cells(state.base, k_year);
    const bool from_run = !cells.isEmpty();
    if (!from_run)
        cells = layout_cells(shape);

    // (b) the same number of cells, inserted plainly into another year
    const qint16 other_year = k_year + 1;
    QList<double> insert_ms;
    for (int i = 0; i < repeat; ++i) {
        state.base.exec(QStringLiteral("DELETE FROM tableaux WHERE finess = ? AND annee = ?"), {k_finess, other_year});
        timer.restart();
        Transaction tx(state.base);
        Query insert(state.base,
                     QStringLiteral("INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const StoredCell& c : cells)
            insert.bind(int{c.numero}).bind(int{c.ligne}).bind(int{c.colonne}).bind(c.valeur).bind(k_finess).bind(int{other_year}).exec();
        tx.commit();
        insert_ms << timer.nsecsElapsed() / 1e6;
    }

    // (c) rendering the six tables
    if (!from_run)
        state.annee_courante = other_year;
    QList<double> render_ms;
    int render_messages = 0;
    for (int i = 0; i < repeat; ++i) {
        ui.clear();
        timer.restart();
        for (const RenderedTable& t : rendered_tables())
            render_table(state, ui, t, false);
        render_ms << timer.nsecsElapsed() / 1e6;
        render_messages = static_cast<int>(ui.shown().size());
    }

    // (d) the workbook, (e) the PDF document
    const auto hand_on = [&](std::optional<QString> (*write)(WorkingState&, UserInterface&, bool), qint64* size) {
        QList<double> ms;
        for (int i = 0; i < repeat; ++i) {
            ui.clear();
            timer.restart();
            const std::optional<QString> path = write(state, ui, false);
            ms << timer.nsecsElapsed() / 1e6;
            *size = path ? QFileInfo(*path).size() : -1;
        }
        return median(ms);
    };
    qint64 workbook_size = 0, pdf_size = 0;
    const double d = hand_on(&write_workbook, &workbook_size);
    const double e = hand_on(&write_pdf, &pdf_size);

    const double a = median(run_ms), b = median(insert_ms), c = median(render_ms);
    out << "cells: " << whole_text(cells.size()) << (from_run ? " written by the run" : " laid out (the run wrote none)")
        << Qt::endl;
    out << "(a) generation run:   " << fixed(a, 1) << " ms";
    if (messages > 0)
        out << " (" << whole_text(messages) << " message(s): " << run_texts.join(QStringLiteral(" | ")) << ")";
    out << Qt::endl;
    out << "(b) plain insertion:  " << fixed(b, 1) << " ms" << Qt::endl;
    out << "(a)/(b):              " << fixed(b > 0 ? a / b : 0.0, 2) << "  (target at most 3)" << Qt::endl;
    out << "(c) rendering, 6 tables: " << fixed(c, 1) << " ms  (target under 1000 ms)";
    if (render_messages > 0)
        out << " (" << whole_text(render_messages) << " message(s))";
    out << Qt::endl;
    const auto size_text = [](qint64 bytes) {
        return bytes < 0 ? QStringLiteral("not written") : fixed(bytes / 1048576.0, 1) + QStringLiteral(" MB");
    };
    out << "(d) workbook, every table: " << fixed(d, 1) << " ms, " << size_text(workbook_size) << "  (target under 2000 ms)"
        << Qt::endl;
    out << "(e) PDF, every table: " << fixed(e, 1) << " ms, " << size_text(pdf_size) << "  (target under 2000 ms)"
        << Qt::endl;
    out << "peak memory of the run: " << (run_peak < 0 ? QStringLiteral("unknown") : fixed(run_peak / 1024.0, 1) + QStringLiteral(" MB"))
        << (peak_reset ? "" : " (process peak: the kernel refused the reset)") << "  (target under 150 MB)" << Qt::endl;
    return 0;
}
