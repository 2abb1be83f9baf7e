/*
 * Turns the first sheet of an .xlsx archive into rows of plain text for a callback.
 * read_first_sheet opens the zip, follows the workbook and its relations to the sheet's member,
 * loads the shared strings, then walks the sheet's XML once and hands over each row as its end tag
 * is reached. The strings have to be loaded first because cells refer to them by position. Members
 * are unpacked whole into memory, while rows are passed on one at a time.
 */
#include "balance/xlsx_sheet.h"

#include "core/zip_reader.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <cmath>

namespace tolka {

namespace {

const QString k_damaged = QStringLiteral("le classeur .xlsx est illisible ou endommagé");

// The content of one member of the archive; false when it is missing or damaged.
bool member(zip::ArchiveReader& archive, const QString& name, QByteArray& content)
{
    for (const zip::ReadEntry& e : archive.entries()) {
        if (e.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QBuffer out(&content);
        out.open(QIODevice::WriteOnly);
        return archive.extract(e, out) == zip::ReadFailure::None;
    }
    return false;
}

QStringView attribute(const QXmlStreamReader& xml, QStringView local_name)
{
    // Only the local name is compared, so asking for "id" finds the workbook's "r:id" whatever its
    // prefix, while "sheetId" does not match.
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == local_name)
            return a.value();
    return {};
}

// The archive path of the first sheet, from the workbook and its relations.
QString first_sheet_path(zip::ArchiveReader& archive)
{
    QByteArray workbook, relations;
    if (!member(archive, QStringLiteral("xl/workbook.xml"), workbook)
        || !member(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), relations))
        return QString();
    QString id;
    QXmlStreamReader wb(workbook);
    // The first sheet is the first one listed in the workbook, which need not be the member named
    // sheet1.xml.
    while (!wb.atEnd() && id.isEmpty()) {
        wb.readNext();
        if (wb.isStartElement() && wb.name() == QLatin1String("sheet"))
            id = attribute(wb, u"id").toString();
    }
    if (id.isEmpty())
        return QString();
    QXmlStreamReader rel(relations);
    while (!rel.atEnd()) {
        rel.readNext();
        if (rel.isStartElement() && rel.name() == QLatin1String("Relationship") && attribute(rel, u"Id") == id) {
            const QString target = attribute(rel, u"Target").toString();
            // A target with a leading slash counts from the archive's root, otherwise from xl/:
            // "/xl/worksheets/a.xml" and "worksheets/a.xml" both give "xl/worksheets/a.xml".
            return target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    return QString();
}

// The texts of the shared strings, each the concatenation of its runs (phonetic runs left out).
QStringList shared_strings(const QByteArray& content)
{
    QStringList strings;
    QXmlStreamReader xml(content);
    QString current;
    bool in_item = false;
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si")) {
                in_item = true;
                current.clear();
            } else if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && in_item && phonetic == 0) {
                current += xml.readElementText();
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("si")) {
                // An empty item is added too: leaving it out would shift the index of each string
                // after it.
                strings << current;
                in_item = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    return strings;
}

// Column index (from 0) of a cell reference such as "AB12"; -1 when it has no letters.
int column_of(QStringView reference)
{
    // Letters count as digits 1 to 26 in base 26: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28,
    // the first digit stops the loop, and 27 is returned.
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            column = column * 26 + (c.unicode() - 'A' + 1);
        else if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            column = column * 26 + (c.unicode() - 'a' + 1);
        else
            break;
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

} // namespace

QString sheet_number_text(const QString& stored)
{
    // A whole number as written (an account or a UF code of any length).
    if (!stored.contains(QLatin1Char('.')) && !stored.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return stored;
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return stored;
    // A spreadsheet writes up to 17 significant digits ("1.0049999999999999" for 1,005) and
    // shows 15: the shortest text of 15 digits is the number the user reads.
    const QString shown = QString::number(value, 'g', 15);
    // "1.5E3" has become "1500" and returns here. With 15 digits the 'g' form turns to an exponent
    // from 1e15 upwards, for instance, and such a value is written in fixed form below.
    if (!shown.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return shown;
    return QString::number(value, 'f', 6);
}

SheetReadResult read_first_sheet(const QString& path, const std::function<bool(const QStringList&, int)>& row)
{
    zip::ArchiveReader archive(path);
    const zip::ReadFailure opened = archive.open();
    if (opened == zip::ReadFailure::CannotRead)
        return {zip::read_failure_text(opened, archive.failed_path()), true};
    if (opened != zip::ReadFailure::None)
        return {k_damaged, false};
    const QString sheet_path = first_sheet_path(archive);
    QByteArray sheet;
    if (sheet_path.isEmpty() || !member(archive, sheet_path, sheet))
        return {k_damaged, false};
    QByteArray strings_content;
    // A workbook without this member is accepted; a cell that then refers to a shared string fails
    // the index check below and the file is refused.
    const QStringList strings = member(archive, QStringLiteral("xl/sharedStrings.xml"), strings_content)
                                    ? shared_strings(strings_content)
                                    : QStringList();

    QXmlStreamReader xml(sheet);
    QStringList cells;
    int row_number = 0;
    int column = -1;
    QString type;
    QString value;
    bool in_row = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("row")) {
                in_row = true;
                cells.clear();
                const QStringView r = attribute(xml, u"r");
                // A row without a number follows the previous one: after row 7 it is row 8. Cells
                // without a reference are placed the same way, one column after the last.
                row_number = r.isEmpty() ? row_number + 1 : r.toInt();
                column = -1;
            } else if (name == QLatin1String("c") && in_row) {
                const int at = column_of(attribute(xml, u"r"));
                column = at >= 0 ? at : column + 1;
                type = attribute(xml, u"t").toString();
                value.clear();
            } else if ((name == QLatin1String("v") || name == QLatin1String("t")) && in_row) {
                // Covers both a stored value (v) and inline text (t), whose runs add up. A
                // formula's own text is ignored, so a computed cell gives its stored result.
                value += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("c") && in_row && column >= 0) {
                QString text;
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    if (!ok || index < 0 || index >= strings.size())
                        return {k_damaged, false};
                    text = strings.at(index);
                } else if (type.isEmpty() || type == QLatin1String("n")) {
                    text = sheet_number_text(value);
                } else {
                    text = value;
                }
                // Cells absent from the XML are filled with empty texts so that an index stays a
                // column: with A1 and C1 only, one blank is added before C1. The list still ends
                // at the row's last cell, so lengths can differ between rows.
                while (cells.size() < column)
                    cells << QString();
                if (cells.size() == column)
                    cells << text;
                else
                    cells[column] = text;
            } else if (name == QLatin1String("row") && in_row) {
                in_row = false;
                if (!row(cells, row_number))
                    return {};
            }
        }
    }
    // Rows delivered before the XML error stay delivered; the caller must drop them when a problem
    // is returned.
    if (xml.hasError())
        return {k_damaged, false};
    return {};
}

} // namespace tolka
