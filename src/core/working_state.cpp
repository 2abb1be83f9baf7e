/*
 * Turns the current establishment and year into titles and file paths, and reports to the user
 * when those values cannot name a file or the working folder cannot be opened. The path builder
 * does not apply the FINESS and year rules itself; files_allowed is the check that does, with a
 * message.
 */
#include "core/working_state.h"

#include "core/text_rules.h"
#include "core/user_interface.h"

#include <QDir>
#include <QFileInfo>

namespace tolka {

QString WorkingState::title_line() const
{
    return finess_courant + QStringLiteral(" : ") + libelle_etab + QStringLiteral(" - Année : ")
           + QString::number(annee_courante);
}

QString WorkingState::output_path(const QString& ending) const
{
    // For FINESS 123456789, year 2024 and the ending ".pdf" the name is "123456789.2024.pdf". The
    // ending is part of the test below, so it may not hold a separator either.
    const QString name = finess_courant + QLatin1Char('.') + QString::number(annee_courante) + ending;
    // The one place a generated file's name is made: it must stay one name inside the folder.
    const bool one_component = !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                               && !name.contains(QLatin1Char(':'));
    if (!one_component)
        return QString();
    return QDir(working_dir).filePath(name);
}

QString stored_finess_message(const QString& finess)
{
    // The value shown here has failed the rule, so it may hold line breaks or other control codes
    // that would upset the message.
    return QStringLiteral("Le numéro Finess enregistré « %1 » n'est pas valide : corrigez-le dans la Configuration "
                          "générale.")
        .arg(without_control_characters(finess));
}

QString stored_year_message(std::optional<int> annee)
{
    const QString value = annee ? QStringLiteral(" « %1 »").arg(*annee) : QString();
    return QStringLiteral("L'année enregistrée%1 n'est pas valide : corrigez-la dans la Configuration générale.").arg(value);
}

bool WorkingState::files_allowed(UserInterface& ui) const
{
    // The FINESS is tested first and each failure returns at once, so the user gets one message at
    // a time even when both values are wrong.
    if (!finess_valid(finess_courant)) {
        ui.critical(stored_finess_message(finess_courant));
        return false;
    }
    if (!year_valid(annee_courante)) {
        ui.critical(stored_year_message(std::nullopt));
        return false;
    }
    return true;
}

bool open_working_folder(const WorkingState& state, UserInterface& ui)
{
    // Made absolute so that the message names a folder the user can find whatever the current
    // directory is.
    const QString folder = QFileInfo(state.working_dir).absoluteFilePath();
    OpenFailure failure;
    if (!QFileInfo(folder).isDir()) {
        failure = {ShellFileNotFound, QStringLiteral("Le dossier est introuvable.")};
    } else if (ui.open_document(folder, &failure)) {
        return true;
    } else if (failure.description.isEmpty()) {
        // Only fills a gap: a description given by the opener is kept, and the code stays the
        // opener's own or the ShellNoAssociation default.
        failure.description = QStringLiteral("Aucun programme ne sait ouvrir ce dossier.");
    }
    // The description and the folder go in through one arg call, which replaces both places in a
    // single pass: a "%3" inside the description is not taken for a place to fill.
    ui.message(QStringLiteral("Erreur n°%1\n%2\nLe dossier de travail est : %3")
                   .arg(failure.code)
                   .arg(failure.description, QDir::toNativeSeparators(folder)),
               Icon::Exclamation, QStringLiteral("Information"));
    return false;
}

} // namespace tolka
