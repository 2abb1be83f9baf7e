#pragma once

#include "core/table_model.h"
#include "core/table_stream.h"

#include <QString>
#include <QStringList>

namespace tolka {

class UserInterface;

// The one writer of CSV files: every table's file is the lines of its shown table, held in
// memory (ShownTable) or read as it is written (StreamedTable).

// Whether a field holds a number or a text, as the shown table says (never guessed from the text).
enum class CsvValue { Text, Number };

// One CSV field followed by ";", each control character replaced by a space, so that a field
// never cuts its line. A text (never a number) that begins with "=", "+", "-", "@", a tab or a
// carriage return, and holds more than that character, is written after a "'", so that a
// spreadsheet opening the file shows it instead of evaluating it as a formula. A text holding
// ";" or a double quote is quoted, with inner double quotes doubled; any other text is written
// unchanged.
QString csv_field(const QString& text, CsvValue value = CsvValue::Text);
QString csv_field(const ShownCell& cell);

// The lines of a table's CSV file: for each block, its CSV heading line when it has one, then
// one line per row, each cell's stored text as one field (a covered cell as an empty one).
// A table read from the database throws DbError here.
QStringList csv_lines(const StreamedTable& table);
QStringList csv_lines(const ShownTable& table);

// What the user is told of the labels that a CSV file, written in Windows-1252, cannot hold
// whole (their missing characters written "?"): the file, and the first 20 labels, one a line.
QString outside_windows1252_message(const QString& path, const QStringList& labels);

// Writes them as the file at `path` (write_text_file): false after a reported failure. Once
// written, the texts that Windows-1252 cannot hold whole are listed in a warning (a message
// that does not stop the action).
bool write_csv_file(UserInterface& ui, const QString& path, const StreamedTable& table);
bool write_csv_file(UserInterface& ui, const QString& path, const ShownTable& table);

} // namespace tolka
