/*
 * Adds or finds a sub-section straight through SQL, for the establishment and year held in the
 * workspace state, which must therefore be set first.
 */
#pragma once

#include "setup/charge_rows.h"
#include "support/workspace.h"

namespace tolka::test {

// A sub-section of the current year with its charge row, as the breakdown editor adds it.
inline int add_subsection(Workspace& ws, int numSI, int typeSSI, const QString& libelle)
{
    ws.db().exec(QStringLiteral("INSERT INTO SSI (finess, annee, numSI, typeSSI, libelle) VALUES (?, ?, ?, ?, ?)"),
                 {ws.state.finess_courant, ws.state.annee_courante, numSI, typeSSI, libelle});
    // The new row is taken to be the one with the highest numSSI, so this has to follow the insert
    // directly, before anything else adds a sub-section.
    const int numSSI = ws.scalar(QStringLiteral("SELECT max(numSSI) FROM SSI")).toInt();
    insert_charge_row(ws.db(), ws.state.finess_courant, ws.state.annee_courante, numSI, numSSI);
    return numSSI;
}

inline int numSSI_of(Workspace& ws, int numSI, const QString& libelle)
{
    return ws
        .scalar(QStringLiteral("SELECT numSSI FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? AND libelle = ?"),
                {ws.state.finess_courant, ws.state.annee_courante, numSI, libelle})
        .toInt();
}

} // namespace tolka::test
