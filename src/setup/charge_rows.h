#pragma once

#include <QString>

namespace tolka {

class Database;

// The charge row of a new sub-section: UO a single space, every amount and number 0.
void insert_charge_row(Database& db, const QString& finess, qint16 annee, int numSI, int numSSI);

} // namespace tolka
