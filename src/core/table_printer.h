#pragma once

#include "core/pdf_update.h"
#include "core/table_stream.h"

#include <QList>
#include <QString>

#include <optional>

class QPagedPaintDevice;

namespace tolka {

// Lays tables out on landscape A4 pages of the device (a PDF writer or a printer): the title
// line and the table name on top of every page, "Page n / N" at the foot; a table wider than a
// page goes on in slices of its columns with its label columns repeated. A slice goes on the
// page where the one before ends when it fits whole there (a table's first under the table's
// name), else on a new page; rows that do not fit go on on the next page under the header rows
// again, never a row split. A column is as wide as its widest text, a long one capped (a share
// of the page) when the table's columns do not all fit whole, its texts then cut with "…". Cell
// texts never wrap (numbers are laid out with no-break spaces); control characters are printed
// as spaces. Needs a QGuiApplication.
// The tables' rows are walked twice: once to measure the columns and count the pages, then
// one table at a time as its pages are painted, only that table's texts held meanwhile.
// Returns the number of pages, or nothing when the device could not be painted on; `starts`,
// when given, receives where each table starts (its name, page and top). Throws DbError when a
// table read from the database fails.
std::optional<int> print_tables(QPagedPaintDevice& device, const QList<StreamedTable>& tables,
                                QList<PdfOutlineEntry>* starts = nullptr);

// What a PDF document says of itself.
struct PdfAbout {
    QString title;
    QString author;
    QString subject;
};

// The same tables as a PDF document, written as the file at `path`, its title, author and
// subject in its information and an outline entry leading to each table: nothing once
// written, else the French reason it could not be.
std::optional<QString> write_pdf_file(const QList<StreamedTable>& tables, const PdfAbout& about, const QString& path);

} // namespace tolka
