#pragma once

#include "core/stored_amounts.h"
#include "staff/staff_grids.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

class Database;

// The rows of the staff tables, read from the entry tables (effmed, effnonmed, with their
// sub-section, section and charge row) for one establishment and year, by section, type and
// number; a staff row whose sub-section or charge row is missing is not read.

// A staff category shown by the non-medical tables.
struct ShownCategory {
    int numcatpers;
    QString csv_title; // the line before its rows in the CSV file
    QString heading;   // its heading on the page
};
// Categories A (2), B (3), C et D (4), in that order; other numbers are not shown.
const QList<ShownCategory>& shown_categories();

// Each read first checks the stored numbers, then, when `purge`, deletes the year's rows
// whose counts add up to zero (a row with an empty count has an empty sum and stays), else
// leaves those rows out; the checks, the deletion and the reading form one transaction. A value
// that no table can show sets *invalid and returns nothing, having deleted nothing. Throws
// DbError.

// The medical table's columns: section, sub-section, ph, internes, assist, nbvac, HospitaloU,
// persmed.
QList<StaffColumn> read_medical_columns(Database& db, const QString& finess, qint16 annee, bool purge,
                                        std::optional<InvalidAmount>* invalid);

struct NonMedicalColumns {
    // Each sub-section that has a staff row left in any category, once: section, sub-section, persnonmed.
    QList<StaffColumn> charges;
    // Per category of shown_categories(): section, sub-section, adm, sgn, reed, medt, ouvr, ces,
    // and the full-time equivalents without the assisted jobs, "# ##0.00".
    QList<QList<StaffColumn>> categories;
};
NonMedicalColumns read_nonmedical_columns(Database& db, const QString& finess, qint16 annee, bool purge,
                                          std::optional<InvalidAmount>* invalid);

// Whether the year has medical (non-medical) staff rows that a purge would leave.
bool has_medical_rows(Database& db, const QString& finess, qint16 annee);
bool has_nonmedical_rows(Database& db, const QString& finess, qint16 annee);

} // namespace tolka
