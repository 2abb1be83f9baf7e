#include "core/working_state.h"

#include "core/text_rules.h"
#include "core/user_interface.h"

#include <QDir>

namespace tolka {

QString WorkingState::title_line() const
{
    return finess_courant + QStringLiteral(" : ") + libelle_etab + QStringLiteral(" - Année : ")
        + QString::number(annee_courante);
}

QString WorkingState::output_path(const QString& ending) const
{
    const QString name = finess_courant + QLatin1Char('.') + QString::number(annee_courante) + ending;
    const bool one_component = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1Char(':'));
    Q_ASSERT_X(one_component, "WorkingState::output_path", "a generated file's name leads out of the working folder");
    if (!one_component)
        return QString();
    return QDir(working_dir).filePath(name);
}

QString stored_finess_message(const QString& finess)
{
    return QStringLiteral("Le numéro Finess enregistré « %1 » n'est pas valide : corrigez-le dans la Configuration "
                          "générale.")
        .arg(without_control_characters(finess));
}

bool WorkingState::files_allowed(UserInterface& ui) const
{
    if (finess_valid(finess_courant))
        return true;
    ui.critical(stored_finess_message(finess_courant));
    return false;
}

} // namespace tolka
