#pragma once

#include "tables/table_styles.h"

#include <QList>
#include <QString>

namespace tolka {

// The catalogue of the cost tables that the generation run stores (tables/cell_store.h): what
// the tables window, the command-line tool, the workbook and the printed document list. A new
// stored table is one entry here, with its builder's style.
struct StoredTable {
    qint16 numero;
    QString button;   // the tables window's caption
    QString title;    // the page title
    QString ending;   // the ending of its two files (".csv" and ".htm" follow)
    QString sheet;    // its sheet in the workbook
    TableStyle style; // stated by its builder

    // The name the command-line tool knows it by: "1", "1b", "2", "3", "4", "1c".
    QString short_name() const;
    QString csv_ending() const { return ending + QStringLiteral(".csv"); }
    QString html_ending() const { return ending + QStringLiteral(".htm"); }
};

// The six tables in the order of the window's buttons.
const QList<StoredTable>& stored_tables();
// The table of that short name, or nullptr.
const StoredTable* find_stored_table(const QString& short_name);

// The style of the cell at row r, column c of table `numero`, whose largest row and column
// are last_row and last_column (the base style for a number the catalogue lacks).
CellStyle cell_style(qint16 numero, int r, int c, int last_row, int last_column);

} // namespace tolka
