// tolka_bench_tables [--repeat N] [--dir FOLDER]
//
// Builds the benchmark establishment in a fresh database (400 sub-sections in sections 1 and
// 2, 150 in sections 4 and 6, 30 in section 5, 10 in section 3, every amount filled, every one
// of the 60 000 pairs of work units) and measures, in the same process:
//   (a) the whole generation run with the builders linked in;
//   (b) inserting the same number of cells into `tableaux` with one prepared statement in one
//       transaction;
//   (c) rendering the six tables (CSV file and page each).
// Each figure is the median of N repetitions (3 by default). The peak resident memory of the
// run is read from the kernel. When the linked builders write no cell, (b) and (c) work on
// cells laid out like the six tables of this establishment.

#include "core/scripted_ui.h"
#include "core/startup.h"
#include "core/working_state.h"
#include "core/numbers.h"
#include "data/database.h"
#include "setup/configuration.h"
#include "tables/cell_store.h"
#include "tables/generation.h"
#include "tables/rendering.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <clocale>

using namespace tolka;

namespace {

struct StoredCell {
    qint16 numero;
    qint16 ligne;
    qint16 colonne;
    QString valeur;
};

struct Shape {
    int clinical = 0;         // sections 1 and 2
    int medico = 0;           // sections 4 and 6
    int section6 = 0;
    int charge_rows = 0;
};

const QString k_finess = QStringLiteral("750000099");
constexpr qint16 k_year = 2024;

QString fixed(double value, int decimals)
{
    return QLocale::c().toString(value, 'f', decimals);
}

QString whole_text(qint64 value)
{
    return QLocale::c().toString(value);
}

// A deterministic spread of amounts with cents.
double amount(int seed, int k)
{
    const int x = (seed * 7919 + k * 104729) % 100003;
    return (x % 90000) * 1.37 + (x % 100) / 100.0;
}

Shape build_establishment(WorkingState& state)
{
    Database& db = state.base;
    Transaction tx(db);
    // The year starts empty: the sub-sections below replace the default breakdown.
    db.exec(QStringLiteral("DELETE FROM SSI WHERE finess = ? AND annee = ?"), {k_finess, k_year});
    db.exec(QStringLiteral("DELETE FROM charge WHERE finess = ? AND annee = ?"), {k_finess, k_year});
    db.exec(QStringLiteral("DELETE FROM ssi_repuo WHERE finess = ? AND annee = ?"), {k_finess, k_year});
    db.exec(QStringLiteral("UPDATE recollement SET compte603 = 125000.5, compte672 = 3400, compte675 = 780.25, "
                           "medgratuit = 1500, autres_dep = 2200.75 WHERE finess = ? AND annee = ?"),
            {k_finess, k_year});

    struct Group {
        int numSI;
        QList<int> types;
        int count;
        QString name;
    };
    const QList<Group> groups = {
        {1, {1, 2, 3, 4}, 200, QStringLiteral("Clinique MCO")},
        {2, {1, 2}, 200, QStringLiteral("Clinique")},
        {3, {1}, 10, QStringLiteral("Structure")},
        {4, {1, 2, 3, 4}, 75, QStringLiteral("Médico-technique")},
        {5, {1, 2}, 30, QStringLiteral("Logistique")},
        {6, {1, 2}, 75, QStringLiteral("Spécifique")},
    };
    Query insert_ssi(db, QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"));
    Query insert_charge(
        db, QStringLiteral("INSERT INTO charge (finess, annee, numSI, numSSI, groupe1, groupe2, groupe3, groupe4, credexc, "
                           "recsubs, recsubs_smur, repr111, recsubs_aut, nbuo, ces, persmed, UO, persmed_b, med_ded_mad, "
                           "med_suppl_mad, reconst_hono, recsubs_pmed, persnonmed, persnonmed_b, nmed_ded_mad, "
                           "nmed_suppl_mad, recsubs_pnmed) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QList<int> distributing;
    QList<int> receiving;
    Shape shape;
    int seed = 1;
    for (const Group& g : groups) {
        for (int i = 1; i <= g.count; ++i, ++seed) {
            const int type = g.types.at(i % g.types.size());
            insert_ssi.bind(k_finess).bind(k_year).bind(g.numSI).bind(type)
                .bind(QStringLiteral("%1 n°%2").arg(g.name).arg(i)).exec();
            const int numSSI = insert_ssi.last_insert_id().toInt();
            const double smur = -amount(seed, 7) / 50, repr = -amount(seed, 8) / 40, aut = -amount(seed, 9) / 30;
            const double persmed = amount(seed, 10), persnonmed = amount(seed, 11);
            insert_charge.bind(k_finess).bind(k_year).bind(g.numSI).bind(numSSI);
            insert_charge.bind(persmed + persnonmed).bind(amount(seed, 2)).bind(amount(seed, 3)).bind(amount(seed, 4));
            insert_charge.bind(-amount(seed, 5) / 20).bind(smur + repr + aut).bind(smur).bind(repr).bind(aut);
            insert_charge.bind(1000 + seed % 977).bind(amount(seed, 12) / 10).bind(persmed)
                .bind(QStringLiteral("Journées"));
            insert_charge.bind(qRound(persmed)).bind(0).bind(0).bind(0).bind(0).bind(persnonmed).bind(qRound(persnonmed))
                .bind(0).bind(0).bind(0).exec();
            ++shape.charge_rows;
            if (g.numSI == 1 || g.numSI == 2) {
                receiving << numSSI;
                ++shape.clinical;
            } else if (g.numSI == 4 || g.numSI == 6) {
                distributing << numSSI;
                ++shape.medico;
                if (g.numSI == 6)
                    ++shape.section6;
            }
        }
    }
    Query insert_pair(db, QStringLiteral("INSERT INTO ssi_repuo (finess, annee, nssi1, nssi2, nbuo) VALUES (?, ?, ?, ?, ?)"));
    int k = 0;
    for (int from : distributing)
        for (int to : receiving)
            insert_pair.bind(k_finess).bind(k_year).bind(from).bind(to).bind((++k % 53) * 0.5).exec();
    tx.commit();
    return shape;
}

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

// Peak resident memory in kB since the last reset (VmHWM); the reset may be refused.
qint64 peak_kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool reset_peak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTextStream out(stdout);
    QStringList args = QCoreApplication::arguments().mid(1);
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
    const Shape shape = build_establishment(state);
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
    out << "peak memory of the run: " << (run_peak < 0 ? QStringLiteral("unknown") : fixed(run_peak / 1024.0, 1) + QStringLiteral(" MB"))
        << (peak_reset ? "" : " (process peak: the kernel refused the reset)") << "  (target under 150 MB)" << Qt::endl;
    return 0;
}
