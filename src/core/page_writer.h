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

// The lines of a table's page: the head (entete) with its page title and subtitle, the rows of
// the first block, then each further block after a rule and its heading, in a table of its
// own; the closing line when the format has one and the table is `complete` (a table that
// lacked cells shows the rows it has, and no end).
// A table read from the database throws DbError here.
QStringList page_lines(const StreamedTable& table, bool complete = true);
QStringList page_lines(const ShownTable& table, bool complete = true);

// Writes them as the file at `path` (write_text_file): false after a reported failure.
bool write_page_file(UserInterface& ui, const QString& path, const StreamedTable& table, bool complete = true);
bool write_page_file(UserInterface& ui, const QString& path, const ShownTable& table, bool complete = true);

} // namespace tolka
