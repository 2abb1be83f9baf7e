#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tolka {

// What is added to a written PDF document: its author and subject, and an outline (bookmarks)
// of one entry per table, each leading to where its table starts.
struct PdfOutlineEntry {
    QString title;
    int page = 0;          // from 0
    double top_points = 0; // from the top edge of the page
};

struct PdfAdditions {
    QString author;
    QString subject;
    QList<PdfOutlineEntry> outline;
};

// Appends to the PDF file at `path` an incremental update (a new version of its document
// information and catalog, the outline's objects, their cross-reference section and trailer):
// the document as written stays as it is, byte for byte, before it. Reads a document with a
// cross-reference table (as QPdfWriter writes it) and a flat or nested page tree. Nothing once
// written, else the French reason it could not be.
std::optional<QString> append_pdf_additions(const QString& path, const PdfAdditions& additions);

} // namespace tolka
