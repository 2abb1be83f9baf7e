#pragma once

#include "core/table_model.h"

namespace tolka {

// How the cells of a stored table are shown: worked out from their place, never stored. Each
// builder states the style of its own table (its emphasised rows and columns, its alignment,
// the cells shown with two decimals) beside the code that writes those rows.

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

// A cell's place: its row and column (as the page counts them) and the table's last row and
// last column.
struct CellPlace {
    int r = 0;
    int c = 0;
    int last_row = 0;
    int last_column = 0;
};

// The style every cell starts from: right-aligned, not bold, a header in row 0.
inline CellStyle base_style(const CellPlace& place)
{
    CellStyle s;
    if (place.r == 0)
        s.marker = CellMarker::Header;
    return s;
}

// What a builder states about how its table is shown.
struct TableStyle {
    CellStyle (*cell)(const CellPlace& place) = &base_style;
    int header_rows = 1; // rows that head every printed page, when the table starts at row 0
};

// The styles of the builders' tables (tables/table1.cpp, ...).
TableStyle style_tableau1();
TableStyle style_tableau1b();
TableStyle style_tableau1c();
TableStyle style_tableau2();
TableStyle style_synthese(); // the synthesis and the final table

} // namespace tolka
