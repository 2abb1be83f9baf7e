#pragma once

#include "core/table_model.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace tolka {

// A table handed on row by row, for the writers that hold no more than a row and a few
// figures per column at a time (the workbook, the PDF document), whatever the size of the year.

// Gives each row of a block to `take`, in order. A source may be walked more than once (the
// PDF document measures its columns before it lays out its pages) and gives the same rows each
// time. A source read from the database throws DbError.
using RowSource = std::function<void(const std::function<void(const ShownRow&)>& take)>;

// The same fields as ShownBlock and ShownTable (core/table_model.h), the rows given by a source.
struct StreamedBlock {
    QString heading;
    int header_rows = 0;
    int label_columns = 1;
    RowSource rows;
    QString csv_heading = {};
};

struct StreamedTable {
    QString sheet_name;
    QString title;
    QString subtitle;
    QList<StreamedBlock> blocks;
    PageFormat page = {};

    // The title its page shows: page.title, else title.
    QString page_title() const { return page.title.isEmpty() ? title : page.title; }
};

// A table held in memory, walked as a stream.
StreamedTable streamed(const ShownTable& table);

} // namespace tolka
