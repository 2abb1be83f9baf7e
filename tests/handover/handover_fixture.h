#pragma once

// An establishment whose tables are all computed, with medical and non-medical staff rows,
// and the outside programs that read what Tolka hands on.
#include "support/workspace.h"
#include "tables/generation.h"
#include "tables/table_fixture.h"

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace tolka::test {

// Runs the tables and adds staff rows: one medical row, one non-medical row of category A
// (1 234,5 administrative staff) and one non-medical row whose counts are all zero.
inline void compute_every_table(Workspace& ws)
{
    enter_some_accounts(ws);
    const GenerationResult run = run_generation(ws.state, ws.ui);
    QVERIFY2(run.complete && ws.ui.shown().isEmpty(), qPrintable(ws.ui.texts().join(QLatin1Char('|'))));
    const QVariantList year{ws.state.finess_courant, ws.state.annee_courante};
    const QString first = QStringLiteral("(SELECT min(numSSI) FROM SSI WHERE finess = ? AND annee = ? AND numSI = %1)");
    ws.db().exec(QStringLiteral("INSERT INTO effmed (finess, annee, numSSI, ph, internes, assist, nbvac, HospitaloU) "
                                "VALUES (?, ?, ")
                     + first.arg(1) + QStringLiteral(", 2.5, 1, 0, 12, 0)"),
                 year + year);
    ws.db().exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, ces) "
                                "VALUES (?, ?, ")
                     + first.arg(1) + QStringLiteral(", 2, 1234.5, 3, 0, 0, 0, 1)"),
                 year + year);
    ws.db().exec(QStringLiteral("INSERT INTO effnonmed (finess, annee, numSSI, numcatpers, adm, sgn, reed, medt, ouvr, ces) "
                                "VALUES (?, ?, ")
                     + first.arg(2) + QStringLiteral(", 3, 0, 0, 0, 0, 0, 0)"),
                 year + year);
}

// What a program printed on standard output; empty with a failed check when it did not run
// or failed.
inline QByteArray run_tool(const QString& program, const QStringList& args, int timeout_ms = 60000)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(timeout_ms) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

inline bool have_tool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

} // namespace tolka::test
