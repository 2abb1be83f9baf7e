#pragma once

#include "core/table_model.h"
#include "core/table_stream.h"

#include <QString>
#include <QStringList>

namespace tolka {

class UserInterface;

// The one writer of pages: every generated page is the lines of its shown table, held in
// memory (ShownTable) or read as it is written (StreamedTable).

// The text with each space written as "&nbsp;".
QString espaces_nbsp(const QString& text);
// n times "&nbsp;"; the empty text when n is 0 or less.
QString chaine_nbsp(int n);

// The HTML of one cell, as the page's format writes it: a header padded with "&nbsp;" to about
// twenty characters (counted on the text before it is escaped), a number as shown with its
// grouping spaces as "&nbsp;", any other text escaped.
QString page_cell(const ShownCell& cell, const PageFormat& format = PageFormat());

// The lines of a table's page: "<!DOCTYPE html>", the head (entete) with its page title and
// subtitle and the print style within it, the rows of the first block, then each further
// block after a rule and its heading, in a table of its own; the closing line when the format
// has one and the table is `complete` (a table that lacked cells shows the rows it has, and no
// end). Each block's header rows are within <thead>, which a printed table repeats on every
// sheet. A table too wide for a landscape A4 sheet at the print size (7 points) has a print
// section before its table, printed instead of it (a browser cuts what does not fit): its
// blocks again in slices of their columns, each slice with its label columns and header rows.
// A table read from the database throws DbError here.
QStringList page_lines(const StreamedTable& table, bool complete = true);
// The print style's lines, after the head's first line.
const QStringList& print_style();
QStringList page_lines(const ShownTable& table, bool complete = true);

// Writes them as the file at `path` (write_text_file): false after a reported failure.
bool write_page_file(UserInterface& ui, const QString& path, const StreamedTable& table, bool complete = true);
bool write_page_file(UserInterface& ui, const QString& path, const ShownTable& table, bool complete = true);

} // namespace tolka
