#pragma once

// Databases of several establishment-years, built from the benchmark establishment.

#include <QString>

namespace tolka {
struct WorkingState;
class Database;
class ScriptedUi;
} // namespace tolka

namespace tolka::bench {

// Start-up in `dir` and a saved configuration for `finess` and `annee` (the year initialised
// with the default breakdown). False, with the messages in `error`, when either fails.
bool configure(WorkingState& state, ScriptedUi& ui, const QString& dir, const QString& finess, qint16 annee, QString* error);

// Medical and non-medical staff counts for every sub-section of the year, never all zero (so
// that the staff tables keep every row), replacing the year's.
void add_staff_counts(Database& db, const QString& finess, qint16 annee);

// Copies every row of one establishment-year (sub-sections under new numbers, charges, staff
// counts, work units, reconciliation amounts and stored cells) into another.
void copy_year(Database& db, const QString& finess, qint16 annee, const QString& to_finess, qint16 to_annee);

} // namespace tolka::bench
