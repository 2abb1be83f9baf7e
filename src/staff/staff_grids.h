#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tolka {

// The staff tables as grids of texts: one list of cell texts per output row, column 0 holding
// the row labels, columns 1..N one sub-section each and a last column (the totals of the
// medical table, empty in the others). Every row has N + 2 cells.
using StaffGrid = QList<QStringList>;

// One sub-section's column, as read from the entry tables: its texts from row 0 down.
using StaffColumn = QStringList;

// The labels of column 0.
const QStringList& medical_labels();
const QStringList& charges_labels();
const QStringList& category_labels();

// Rows of the medical table that get a total (the counts).
constexpr int k_first_total_row = 2;
constexpr int k_last_total_row = 6;
// The first row of every staff table that holds numbers (below the section and sub-section labels).
constexpr int k_first_number_row = 2;
// Row of a category table holding the full-time equivalents.
constexpr int k_fte_row = 8;

// The medical table: the labels, the columns, and per count row the sum of the sub-section
// columns read as single-precision numbers (an empty cell counts as 0), written with at most 7
// significant digits; "Total" heads that column, the charges row gets none.
StaffGrid medical_grid(const QList<StaffColumn>& columns);
// The charges table and a category table of the non-medical staff: labels and columns.
StaffGrid charges_grid(const QList<StaffColumn>& columns);
StaffGrid category_grid(const QList<StaffColumn>& columns);

} // namespace tolka
