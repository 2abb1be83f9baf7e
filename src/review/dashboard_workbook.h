#pragma once

#include "review/comparison.h"
#include "review/dashboard.h"

#include <QString>

#include <optional>

namespace tolka {

class XlsxWriter;
struct WorkingState;

// What the workbook's "Tableau de bord" sheet draws: the comparison that its "Comparaison"
// sheet shows (the same year, against the previous one), and the charts' data from it.
struct DashboardSheet {
    Comparison comparison;
    DashboardData data;
};

// The sheet's data, none when the year has no previous one (the workbook has no comparison
// then) or an amount cannot be computed with (the comparison's sheet reports it). Throws DbError.
std::optional<DashboardSheet> read_dashboard_sheet(WorkingState& state);

// The sheet named "Comparaison" row of each comparison line, as the workbook writes the
// comparison's table (title rows, then its header): zero-based.
int comparison_sheet_row(int line);

// Adds the "Tableau de bord" sheet: the direct charges by group of each section (the one chart
// whose figures the comparison does not show), then the dashboard's charts as the workbook's
// own charts, their series referring to the cells of the "Comparaison" sheet (and of that
// table), so that a spreadsheet program redraws and restyles them. Series told apart in grey
// too (grey levels, patterns, black outlines).
void write_dashboard_sheet(XlsxWriter& xlsx, const DashboardSheet& sheet, const QString& subtitle);

} // namespace tolka
