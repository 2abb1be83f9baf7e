#pragma once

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

} // namespace tolka
