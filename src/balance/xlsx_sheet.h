#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace tolka {

struct SheetReadResult {
    QString problem;           // French reason, empty when the sheet was read to its end
    bool file_failure = false; // the file could not be read at all
};

// Reads the first sheet of an .xlsx workbook row by row: each row's cells as texts, by column
// (numbers in the form the workbook stores them, shared and inline texts resolved), with the
// row's number. Stops when `row` returns false (the reason is then the caller's).
// The text of a number cell as the workbook stores it, as a spreadsheet shows it: the shortest
// decimal form of 15 significant digits, never with an exponent; a text that is not a number
// unchanged.
QString sheet_number_text(const QString& stored);

SheetReadResult read_first_sheet(const QString& path, const std::function<bool(const QStringList&, int)>& row);

} // namespace tolka
