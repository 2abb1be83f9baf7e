#pragma once

#include "entry/entry_routines.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;

// The texts of the complementary data window: the year's recollement row.
struct ComplementaryFields {
    QString medgratuit, compte603, compte672, compte675, autres_dep;

    bool same_entries(const ComplementaryFields& other) const;
};

// The five fields in the order Enregistrer and Quitter check them.
const QList<CheckedField<ComplementaryFields>>& complementary_check_order();

// Empty when the year has no recollement row (it was not initialised).
std::optional<ComplementaryFields> load_complementary(Database& db, const QString& finess, qint16 annee);
// Writes the five amounts as typed (no sign rule).
void save_complementary(Database& db, const QString& finess, qint16 annee, const ComplementaryFields& fields);

} // namespace tolka
