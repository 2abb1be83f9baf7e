#pragma once

#include <QString>

namespace tolka {

class Database;
class UserInterface;

// Initialises a year of an establishment: its breakdown (mode 0: one sub-section per reference
// type; mode 1: a copy of the previous year's sub-sections, with new numbers and empty data),
// one charge row per sub-section created, and the year's reconciliation row (not a second one
// when it exists). Runs in one transaction. Returns false, having created nothing, when the
// mode is unknown or the new sub-section numbers would not fit in 16 bits. Throws DbError.
bool init_base(Database& db, UserInterface& ui, int mode_decoupage, const QString& finess, qint16 annee);

} // namespace tolka
