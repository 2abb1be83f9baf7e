#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

// A table as its page shows it, cell by cell: what every output of a table reads (the CSV file
// and the page, core/csv_writer.h and core/page_writer.h; the workbook sheet; the printed page),
// so that they show the same texts, numbers and emphasis. Whoever builds a table states here
// each cell's kind, emphasis and alignment; no writer works them out again.

enum class Alignment { Right = 0, Left = 1, Center = 2 };

// How a cell's text is shown.
enum class CellKind {
    Text,        // as stored
    Header,      // a header text, never read as a number
    Number,      // a number as stored (plain text)
    Whole,       // a number shown as a whole number, digits grouped by three ("# ##0")
    TwoDecimals, // a number shown with two decimals, the thousands grouped ("# ##0,00")
    Percent      // a percentage: `number` is the fraction (0,125), the texts say it in points ("12,5")
};

struct ShownCell {
    QString text;                 // as stored (a number with this run's decimal mark), as the CSV file writes it
    QString shown;                // as the page shows it, grouping with plain spaces
    std::optional<double> number; // the value, for the kinds that show a number
    CellKind kind = CellKind::Text;
    bool bold = false;
    Alignment alignment = Alignment::Right;
    int row_span = 0;     // the rows this cell spans on its page ("rowspan=N", even 1); 0: none said
    bool covered = false; // under a cell of an earlier row that spans it: the page writes nothing

    bool is_number() const { return number.has_value(); }
};

using ShownRow = QList<ShownCell>;

// One table of cells under an optional heading; its first `header_rows` rows head every
// printed page it spans, its first `label_columns` columns every slice of its width.
struct ShownBlock {
    QString heading;
    QString csv_heading; // a line of its own before the block's rows in the CSV file, when not empty
    QList<ShownRow> rows;
    int header_rows = 0;
    int label_columns = 1;

    int column_count() const;
};

// How a page writes a table. Every page starts with the same head (entete) and writes its
// blocks one after the other, each after the first under a rule and its heading.
struct PageFormat {
    QString title;               // the page's title, when not the table's (the first block's heading)
    bool cell_attributes = true; // each cell states its alignment, and <b> when bold; else "<td>" alone
    bool line_per_cell = false;  // "<tr>", each cell and "</tr>" on lines of their own
    bool closing_line = true;    // "</table></body></html>" after the last row of a complete table
};

// What one page or one workbook sheet holds: the tables of one output, one after the other.
struct ShownTable {
    QString sheet_name; // the workbook's name of it
    QString title;      // its name above the sheet and the printed table; the page title unless page.title
    QString subtitle;   // the title line of the establishment and year
    QList<ShownBlock> blocks;
    PageFormat page;

    bool empty() const;
};

} // namespace tolka
