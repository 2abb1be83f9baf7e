#pragma once

#include "core/table_stream.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tolka {

class XlsxWriter;
struct WorkingState;
class UserInterface;

// The tables a controller hands on in one file: the cost tables that have cells, in the
// tables window's order, then the staff tables whose rows exist, then the year's controls, then
// the year against the previous one when there is one. A cost table lacking cells
// shows "Pb lors de la réalisation du tableau" and goes as far as its page does. When no cost
// table has cells, that message is shown and nothing is returned; nothing too when a staff
// table or the comparison holds an amount it cannot show (reported). The cost tables' rows are read from the
// database as they are written out, while `state` lives. Throws DbError.
QList<StreamedTable> handed_tables(WorkingState& state, UserInterface& ui);

// Writes FINESS.year.tableaux.xlsx, one sheet per table (then, beside the comparison, the
// dashboard's sheet of charts drawn from its cells), and opens it with the desktop's
// spreadsheet program when `open`. Returns its path once written; a database or file failure
// is reported once and returns nothing.
std::optional<QString> write_workbook(WorkingState& state, UserInterface& ui, bool open);

// Writes FINESS.year.tableaux.pdf, every table laid out on landscape A4 pages, and opens it
// when `open`. Needs a QGuiApplication.
std::optional<QString> write_pdf(WorkingState& state, UserInterface& ui, bool open);

// Writes a workbook of these tables, one sheet each, as the file at `path`, row after row as
// they come, then what `after_tables` adds (the dashboard's sheet of charts): nothing once
// written, else the French reason it could not be. Throws DbError.
std::optional<QString> write_workbook_file(const QList<StreamedTable>& tables, const QString& path,
                                           const std::function<void(XlsxWriter&)>& after_tables = {});

} // namespace tolka
