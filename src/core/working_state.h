#pragma once

#include "data/database.h"

#include <QChar>
#include <QString>

#include <optional>

namespace tolka {

class UserInterface;

// The application-wide values that every window and command reads to know which
// establishment and year it works on and how to reach the database.
struct WorkingState {
    QString finess_courant;
    qint16 annee_courante = 0;
    QString libelle_etab;
    QString chemin_base;
    Database base;
    QChar separateur_decimal = QLatin1Char('.');

    // Where the database lives and every generated file is written.
    QString working_dir;
    // "Version X.Y-comments", as the main window shows it.
    QString version_label;

    // Title line of every window and subtitle of every generated page.
    QString title_line() const;
    // working_dir + "/" + FINESS + "." + year + ending, the path of a generated file. Never a
    // path outside the working folder: a name that would lead elsewhere gives the empty text,
    // which no file can be written to.
    QString output_path(const QString& ending) const;
    // Whether generated files may be named from the configuration: a stored FINESS that breaks
    // the configuration window's rule, or a year outside 1900..9999 (written there by another
    // tool), is reported instead.
    bool files_allowed(UserInterface& ui) const;
};

// Opens the working folder in the desktop's file manager (the shell's "open"). A failure is
// reported with "Erreur n°" and its number, naming the folder, so that the user can reach it
// himself; returns false then.
bool open_working_folder(const WorkingState& state, UserInterface& ui);

// "Le numéro Finess enregistré ... n'est pas valide : ...", naming the stored value.
QString stored_finess_message(const QString& finess);

// A year the working state can hold and name files with.
inline bool year_valid(int annee)
{
    return annee >= 1900 && annee <= 9999;
}
// "L'année enregistrée ... n'est pas valide : ...", naming the stored value when given.
QString stored_year_message(std::optional<int> annee);

} // namespace tolka
