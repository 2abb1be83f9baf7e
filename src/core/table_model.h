#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

// A table as its page shows it, cell by cell: what every output of a table (CSV file, page,
// workbook sheet, printed page) reads, so that they show the same numbers and emphasis.

enum class Alignment { Right = 0, Left = 1, Center = 2 };

// How a cell's text is shown.
enum class CellKind {
    Text,       // as stored
    Header,     // a header text, never read as a number
    Number,     // a number as stored (plain text)
    Whole,      // a number shown as a whole number, digits grouped by three ("# ##0")
    TwoDecimals // a number shown with two decimals, the thousands grouped ("# ##0,00")
};

struct ShownCell {
    QString text;                 // as stored, as the CSV file writes it
    QString shown;                // as the page shows it, grouping with plain spaces
    std::optional<double> number; // the value, for the kinds that show a number
    CellKind kind = CellKind::Text;
    bool bold = false;
    Alignment alignment = Alignment::Right;

    bool is_number() const { return number.has_value(); }
};

using ShownRow = QList<ShownCell>;

// One table of cells under an optional heading; its first `header_rows` rows head every
// printed page it spans, its first `label_columns` columns every slice of its width.
struct ShownBlock {
    QString heading;
    QList<ShownRow> rows;
    int header_rows = 0;
    int label_columns = 1;

    int column_count() const;
};

// What one page or one workbook sheet holds: the tables of one output, one after the other.
struct ShownTable {
    QString sheet_name; // the workbook's name of it
    QString title;      // the page title
    QString subtitle;   // the title line of the establishment and year
    QList<ShownBlock> blocks;

    bool empty() const;
};

// A number's shown text as a page writes it: its grouping spaces as "&nbsp;", so that it
// never wraps in a narrow column nor reads as two numbers.
QString html_number(const QString& shown);

} // namespace tolka
