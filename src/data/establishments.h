#pragma once

#include "data/database.h"

#include <QString>

namespace tolka {

// The name of each establishment, remembered by FINESS number, so that the configuration shows
// an establishment's own name when its number is typed: the name last saved for it, or the one
// an import of the former program's file brought. Each function throws DbError.

// The remembered name, or an empty text when the number is unknown.
inline QString remembered_name(Database& db, const QString& finess)
{
    return db.scalar(QStringLiteral("SELECT libelle FROM etablissement WHERE finess = ?"), {finess}).toString();
}

// Remembers `libelle` as the establishment's name, replacing the one remembered.
inline void remember_name(Database& db, const QString& finess, const QString& libelle)
{
    db.exec(QStringLiteral("INSERT OR REPLACE INTO etablissement (finess, libelle) VALUES (?, ?)"), {finess, libelle});
}

// Remembers `libelle` only when no name is remembered for the establishment: a file imported
// from the former program does not override a name saved in Tolka.
inline void remember_imported_name(Database& db, const QString& finess, const QString& libelle)
{
    if (!finess.isEmpty())
        db.exec(QStringLiteral("INSERT OR IGNORE INTO etablissement (finess, libelle) VALUES (?, ?)"), {finess, libelle});
}

} // namespace tolka
