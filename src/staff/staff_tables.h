#pragma once

#include "core/table_model.h"

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;

// The two files written by a staff table command.
struct StaffTableFiles {
    QString csv;
    QString html;
};

// "Tableau des Eff. médicaux": deletes the current year's medical staff rows whose five counts
// are all zero, then writes the medical staff table (one column per sub-section, a total per
// count) to FINESS.year.tabeffmed.csv and FINESS.year.tableffmed.htm and opens the page.
// The deletion and the reading form one transaction; the files are written once it is
// committed. Returns the files when both were written (whether or not the page could be
// opened); a database or file failure is reported once and returns nothing.
std::optional<StaffTableFiles> medical_staff_table(WorkingState& state, UserInterface& ui);

// "Tableaux des Eff. non médicaux": the same for the non-medical staff rows, written as four
// tables one after the other (the charges, then categories A, B, C and D) to
// FINESS.year.tabeffnmed.csv and FINESS.year.tabeffnmed.htm.
std::optional<StaffTableFiles> nonmedical_staff_tables(WorkingState& state, UserInterface& ui);

// The staff tables as their pages show them, for the workbook and the print: the medical
// table when the year has medical staff rows, the non-medical tables (charges, then each
// category under its heading) when it has non-medical ones. The rows whose counts are all
// zero are left out, not deleted. A stored amount that no table can show is reported, and
// nothing is returned. Throws DbError.
std::optional<QList<ShownTable>> staff_shown_tables(WorkingState& state, UserInterface& ui);

} // namespace tolka
