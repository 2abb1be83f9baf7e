#pragma once

#include "support/workspace.h"

// Texts and look-ups shared by the breakdown tests.
namespace breakdown_fixture {

inline const QString k_duplicate = QStringLiteral("Cette Sous-section d'imputation existe déjà. Ajout non réalisé.");

// The deletion's confirmation for a sub-section labelled `label`.
inline QString question(const QString& label)
{
    return QStringLiteral("Vous allez supprimer la sous-section d'imputation : ") + label
           + QStringLiteral(". Toutes les données saisies pour cette sous-section seront également supprimées");
}

// The number of the first sub-section of a section and type in the working year.
inline int first_of(tolka::test::Workspace& w, int numSI, int typeSSI)
{
    return w
        .scalar(QStringLiteral("SELECT min(numSSI) FROM SSI WHERE finess = ? AND annee = ? AND numSI = ? AND typeSSI = ?"),
                {w.state.finess_courant, w.state.annee_courante, numSI, typeSSI})
        .toInt();
}

} // namespace breakdown_fixture
