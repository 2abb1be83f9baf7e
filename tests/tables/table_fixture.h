#pragma once

// Small helpers of the cost-table tests: cells written or read straight in `tableaux`.
#include "data/database.h"
#include "support/workspace.h"

#include <QStringList>

namespace tolka::test {

inline void insert_cell(Database& db, const QVariant& finess, int annee, int numero, int ligne, int colonne,
                        const QString& valeur)
{
    db.exec(QStringLiteral("INSERT INTO tableaux (numero, ligne, colonne, valeur, finess, annee) VALUES (?, ?, ?, ?, ?, ?)"),
            {numero, ligne, colonne, valeur, finess, annee});
}

// The cells of a table as rows of texts, in (ligne, colonne) order: "ligne,colonne=valeur".
inline QStringList cells_of(Database& db, const QString& finess, int annee, int numero)
{
    QStringList out;
    Query q(db, QStringLiteral("SELECT ligne, colonne, valeur FROM tableaux WHERE finess = ? AND annee = ? AND numero = ? "
                               "ORDER BY ligne, colonne"));
    q.bind(finess).bind(annee).bind(numero).exec();
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(',') + q.value(1).toString() + QLatin1Char('=') + q.value(2).toString();
    return out;
}

// Every cell of the database, for comparing two states.
inline QStringList all_cells(Database& db)
{
    QStringList out;
    Query q(db, QStringLiteral("SELECT coalesce(finess, '-'), annee, numero, ligne, colonne, valeur FROM tableaux "
                               "ORDER BY finess, annee, numero, ligne, colonne, valeur"));
    q.exec();
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 6; ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// Gives the first sub-section of section 1 a group-2 expense, so that the medical logistics
// can be spread and every table is computed.
inline void enter_some_accounts(Workspace& ws)
{
    const int numSSI = ws.scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE finess = ? AND annee = ? AND numSI = 1"),
                                 {ws.state.finess_courant, ws.state.annee_courante})
                           .toInt();
    ws.db().exec(QStringLiteral("UPDATE charge SET groupe1 = 5000, groupe2 = 1200.5, nbuo = 4 WHERE numSSI = ?"), {numSSI});
    ws.db().exec(
        QStringLiteral("UPDATE charge SET groupe1 = 800, recsubs = -100 WHERE finess = ? AND annee = ? AND numSI = 5"),
        {ws.state.finess_courant, ws.state.annee_courante});
}

} // namespace tolka::test
