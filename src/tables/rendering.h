#pragma once

#include "core/table_model.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace tolka {

struct WorkingState;
class UserInterface;

// One table of the tables window: its number, its button's caption, the page title, the
// ending of its two files (".csv" and ".htm" follow) and its sheet in the workbook.
struct RenderedTable {
    qint16 numero;
    QString button;
    QString title;
    QString ending;
    QString sheet;

    // The name the command-line tool knows it by: "1", "1b", "2", "3", "4", "1c".
    QString short_name() const;
    QString csv_ending() const { return ending + QStringLiteral(".csv"); }
    QString html_ending() const { return ending + QStringLiteral(".htm"); }
};

// The six tables in the order of the window's buttons.
const QList<RenderedTable>& rendered_tables();
// The table of that short name, or nullptr.
const RenderedTable* find_rendered_table(const QString& short_name);

// How a cell of a page is laid out (worked out from its table number and place, never stored).
enum class CellMarker {
    None,       // a number is shown as a whole number, "### ### ##0"
    Header,     // "T:10": a header, padded to about twenty characters, never number-formatted
    TwoDecimals // "I:2": a number is shown with two decimals, "### ##0.00"
};

struct CellStyle {
    bool bold = false;
    Alignment alignment = Alignment::Right;
    CellMarker marker = CellMarker::None;
};

// The style of the cell at row r, column c of table `numero`, whose largest row and column
// are last_row and last_column.
CellStyle cell_style(qint16 numero, int r, int c, int last_row, int last_column);

// The text with each space written as "&nbsp;".
QString espaces_nbsp(const QString& text);
// n times "&nbsp;"; the empty text when n is 0 or less.
QString chaine_nbsp(int n);

// The HTML of one cell: the opening tag of its alignment (with <b> when bold), the text
// transformed by its marker and escaped, the closing tag.
QString format_cellule(const QString& text, bool bold, Alignment alignment, CellMarker marker,
                       const QLocale& locale = QLocale());

// "Le tableau n'a pas encore été élaboré pour cet exercice : lancez « Elaboration des tableaux »."
QString not_generated_message();

// The stored table as its page shows it, with the rows before a shortage of cells when it
// lacks some (`complete` false then); nothing when it has no cell. Throws DbError.
struct ReadTable {
    ShownTable table;
    bool complete = true;
};
std::optional<ReadTable> read_shown_table(WorkingState& state, const RenderedTable& table);

// A button of the tables window: writes the CSV file, then the page, then opens the page when
// `open`, unless the page could not be written (what bears its name is not this table). Both
// files hold the stored cells of the table for the current establishment and year, read as
// a dense rectangle: every position from the smallest to the largest row and column takes the
// next cell in (ligne, colonne) order; a shortage shows "Pb lors de la réalisation du
// tableau". Returns the paths written. A database failure is reported once and ends it.
QStringList render_table(WorkingState& state, UserInterface& ui, const RenderedTable& table, bool open);

} // namespace tolka
