// tolka_bench_tables [--repeat N] [--dir FOLDER]
//
// Builds the benchmark establishment in a fresh database (400 sub-sections in sections 1 and
// 2, 150 in sections 4 and 6, 30 in section 5, 10 in section 3, every amount filled, every one
// of the 60 000 pairs of work units) and measures:
//   (a) the whole generation run with the builders linked in, in this process;
//   (b) inserting the same cells, in the order the run wrote them, into `tableaux` with one
//       prepared statement run once per cell in one transaction, straight through SQLite's own
//       interface: the plain way of writing them;
//   (c) rendering the six tables (CSV file and page each);
//   (d) the workbook of every table and (e) the PDF document of every table;
//   (f) the whole `tolka-cli generate` process, start-up included, when tolka-cli lies beside
//       this program, each repetition right after one of (b).
// Each figure is the median of N repetitions (3 by default), as wall-clock time and as
// processor time (less disturbed by other work on the machine). The peak resident memory of
// the run is read from the kernel. When the linked builders write no cell, (b) and (c) work
// on cells laid out like the six tables of this establishment.

#include "support/establishment.h"
#include "support/measure.h"
#include "support/session.h"
#include "support/years.h"

#include "core/numbers.h"
#include "core/scripted_ui.h"
#include "core/working_state.h"
#include "data/database.h"
#include "handover/handover.h"
#include "tables/cell_store.h"
#include "tables/generation.h"
#include "tables/rendering.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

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
    const auto rect = [&](qint16 numero, int first, int rows, int columns) {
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

// The cells of the year in the order the run wrote them.
QList<StoredCell> stored_cells(Database& db, qint16 annee)
{
    QList<StoredCell> cells;
    Query q(db, QStringLiteral("SELECT numero, ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? "
                               "ORDER BY rowid"));
    q.bind(k_finess).bind(annee).exec();
    while (q.next())
        cells << StoredCell{static_cast<qint16>(q.value(0).toInt()), static_cast<qint16>(q.value(1).toInt()),
                            static_cast<qint16>(q.value(2).toInt()), q.value(3).toString()};
    return cells;
}

// Inserts the cells into another year of `tableaux`, in one transaction, with one statement
// prepared once on the connection's own SQLite handle.
void insert_plainly(Database& db, const QList<StoredCell>& cells, qint16 annee)
{
    sqlite3* handle = db.native_handle();
    if (!handle)
        qFatal("Qt's SQLite driver does not share this program's SQLite library");
    sqlite3_stmt* statement = nullptr;
    sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v3(handle,
                       "INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) VALUES (?, ?, ?, ?, ?, ?)", -1,
                       SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    const QByteArray finess = k_finess.toUtf8();
    sqlite3_bind_text(statement, 5, finess.constData(), static_cast<int>(finess.size()), SQLITE_STATIC);
    sqlite3_bind_int(statement, 6, annee);
    for (const StoredCell& c : cells) {
        sqlite3_bind_int(statement, 1, c.numero);
        sqlite3_bind_int(statement, 2, c.ligne);
        sqlite3_bind_int(statement, 3, c.colonne);
        sqlite3_bind_text16(statement, 4, c.valeur.utf16(), static_cast<int>(c.valeur.size() * 2), SQLITE_STATIC);
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("plain insertion failed: %s", sqlite3_errmsg(handle));
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
}

QString ratio(double a, double b)
{
    return fixed(b > 0 ? a / b : 0.0, 2);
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
    Session session;
    if (!open_session(session, args, k_finess, k_year, out))
        return 1;
    const int repeat = session.repeat;
    const QString& dir = session.dir;
    WorkingState& state = session.state;
    ScriptedUi& ui = session.ui;
    Timings build;
    Shape shape;
    measure(build, [&] { shape = build_establishment(state.base, k_finess, k_year); });
    out << "establishment: " << whole_text(shape.charge_rows) << " sub-sections, "
        << whole_text(state.base.scalar(QStringLiteral("SELECT count(*) FROM ssi_repuo")).toLongLong())
        << " work-unit pairs, built in " << fixed(build.wall_median() / 1000.0, 2) << " s" << Qt::endl;

    // (a) the generation run
    Timings run;
    const bool peak_reset = reset_peak();
    int messages = 0;
    for (int i = 0; i < repeat; ++i) {
        ui.clear();
        measure(run, [&] { messages = run_generation(state, ui).messages; });
    }
    const qint64 run_peak = peak_kb();
    const QStringList run_texts = ui.texts();
    QList<StoredCell> cells = stored_cells(state.base, k_year);
    const bool from_run = !cells.isEmpty();
    if (!from_run)
        cells = layout_cells(shape);

    // (c) rendering the six tables
    const qint16 other_year = k_year + 1;
    if (!from_run)
        state.annee_courante = other_year;
    Timings render;
    int render_messages = 0;
    for (int i = 0; i < repeat; ++i) {
        ui.clear();
        measure(render, [&] {
            for (const StoredTable& t : stored_tables())
                write_table_files(state, ui, t, false);
        });
        render_messages = static_cast<int>(ui.shown().size());
    }
    state.annee_courante = k_year;

    // (d) the workbook, (e) the PDF document
    const auto hand_on = [&](std::optional<QString> (*write)(WorkingState&, UserInterface&, bool), qint64* size) {
        Timings timings;
        for (int i = 0; i < repeat; ++i) {
            ui.clear();
            std::optional<QString> path;
            measure(timings, [&] { path = write(state, ui, false); });
            *size = path ? QFileInfo(*path).size() : -1;
        }
        return timings;
    };
    qint64 workbook_size = 0, pdf_size = 0;
    const Timings workbook = hand_on(&write_workbook, &workbook_size);
    const Timings pdf = hand_on(&write_pdf, &pdf_size);

    // (b) the same number of cells, inserted plainly into another year, and (f) the whole
    // command-line process on the same database, one repetition of each after the other, so
    // that both meet the machine in the same state; this process's connection stays open, idle,
    // while tolka-cli works.
    const auto clear_other_year = [&] {
        state.base.exec(QStringLiteral("DELETE FROM tableaux WHERE finess = ? AND annee = ?"), {k_finess, other_year});
    };
    Timings insert;
    const QString cli = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tolka-cli"));
    const bool with_cli = QFileInfo(cli).isExecutable();
    Timings process;
    int exit_code = -1;
    if (with_cli) {
        // The first start of the day makes the day's backup: made here, it is not measured.
        QProcess first_start;
        first_start.start(cli, {QStringLiteral("--dir"), dir, QStringLiteral("info")});
        first_start.waitForFinished(-1);
    }
    for (int i = 0; i < repeat; ++i) {
        clear_other_year();
        measure(insert, [&] { insert_plainly(state.base, cells, other_year); });
        clear_other_year();
        if (!with_cli)
            continue;
        QProcess child;
        QElapsedTimer timer;
        const double cpu_before = children_cpu_ms();
        timer.start();
        child.start(cli, {QStringLiteral("--dir"), dir, QStringLiteral("generate")});
        child.waitForFinished(-1);
        process.wall << timer.nsecsElapsed() / 1e6;
        process.cpu << children_cpu_ms() - cpu_before;
        exit_code = child.exitCode();
    }

    const double b = insert.wall_median();
    out << "cells: " << whole_text(cells.size()) << (from_run ? " written by the run" : " laid out (the run wrote none)")
        << Qt::endl;
    out << "(a) generation run:      " << timings_text(run);
    if (messages > 0)
        out << " (" << whole_text(messages) << " message(s): " << run_texts.join(QStringLiteral(" | ")) << ")";
    out << Qt::endl;
    out << "(b) plain insertion:     " << timings_text(insert) << Qt::endl;
    out << "(a)/(b):                 " << ratio(run.wall_median(), b) << "  (processor "
        << ratio(run.cpu_median(), insert.cpu_median()) << ")" << Qt::endl;
    out << "(c) rendering, 6 tables: " << timings_text(render) << "  (target under 1000 ms)";
    if (render_messages > 0)
        out << " (" << whole_text(render_messages) << " message(s))";
    out << Qt::endl;
    const auto size_text = [](qint64 bytes) {
        return bytes < 0 ? QStringLiteral("not written") : fixed(bytes / 1048576.0, 1) + QStringLiteral(" MB");
    };
    out << "(d) workbook, every table: " << timings_text(workbook) << ", " << size_text(workbook_size)
        << "  (target under 2000 ms)" << Qt::endl;
    out << "(e) PDF, every table:    " << timings_text(pdf) << ", " << size_text(pdf_size) << "  (target under 2000 ms)"
        << Qt::endl;
    if (process.wall.isEmpty()) {
        out << "(f) tolka-cli generate:  not measured (no " << cli << ")" << Qt::endl;
    } else {
        out << "(f) tolka-cli generate:  " << timings_text(process);
        if (exit_code != 0)
            out << " (exit status " << exit_code << ")";
        out << Qt::endl;
        out << "(f)/(b):                 " << ratio(process.wall_median(), b) << "  (processor "
            << ratio(process.cpu_median(), insert.cpu_median()) << ")  (target at most 1.5)" << Qt::endl;
    }
    out << "peak memory of the run: "
        << (run_peak < 0 ? QStringLiteral("unknown") : fixed(run_peak / 1024.0, 1) + QStringLiteral(" MB"))
        << (peak_reset ? "" : " (process peak: the kernel refused the reset)") << "  (target under 200 MB)" << Qt::endl;
    return 0;
}
