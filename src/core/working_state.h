#pragma once

#include "data/database.h"

#include <QChar>
#include <QString>

namespace tolka {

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
    // working_dir + "/" + FINESS + "." + year + ending, the path of a generated file.
    QString output_path(const QString& ending) const;
};

} // namespace tolka
