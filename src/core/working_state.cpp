#include "core/working_state.h"

#include <QDir>

namespace tolka {

QString WorkingState::title_line() const
{
    return finess_courant + QStringLiteral(" : ") + libelle_etab + QStringLiteral(" - Année : ")
        + QString::number(annee_courante);
}

QString WorkingState::output_path(const QString& ending) const
{
    return QDir(working_dir).filePath(finess_courant + QLatin1Char('.') + QString::number(annee_courante) + ending);
}

} // namespace tolka
