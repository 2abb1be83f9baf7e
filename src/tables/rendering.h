#pragma once

#include "core/table_model.h"
#include "core/table_stream.h"
#include "tables/stored_tables.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;

// The HTML of one cell of a stored table's page, styled as the builders' tables are: the
// opening tag of its alignment (with <b> when bold), the text transformed by its marker and
// escaped, the closing tag.
QString format_cellule(const QString& text, bool bold, Alignment alignment, CellMarker marker,
                       const QLocale& locale = QLocale());

// "Le tableau n'a pas encore été élaboré pour cet exercice : lancez « Elaboration des tableaux »."
QString not_generated_message();

// The stored table as a shown table, every cell styled by its builder (the catalogue's style),
// for the writers that hold one row at a time: its rectangle is measured here, its rows are
// read from the database each time they are walked, as a dense rectangle: every position from
// the smallest to the largest row and column takes the next cell in (ligne, colonne) order;
// the rows before a shortage of cells when it lacks some (`complete` false then). Nothing when
// it has no cell or one whose place is not a 16-bit row and column. Throws DbError, here and
// when its rows are walked; they are walked while `state` and `table` live.
struct StreamedStoredTable {
    StreamedTable table;
    bool complete = true;
};
std::optional<StreamedStoredTable> stream_shown_table(WorkingState& state, const StoredTable& table);

// A button of the tables window: writes the CSV file, then the page, of the stored table for
// the current establishment and year, then opens the page when `open`, unless the page could
// not be written (what bears its name is not this table). A shortage of cells shows "Pb lors
// de la réalisation du tableau" for each file, which holds the rows before it; a table without
// cells leaves no file. Returns the paths written. A database failure is reported once and
// ends it.
QStringList write_table_files(WorkingState& state, UserInterface& ui, const StoredTable& table, bool open);

} // namespace tolka
