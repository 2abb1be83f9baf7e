#include "core/xlsx_writer.h"

#include "core/text_rules.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cmath>

namespace tolka {

namespace {

constexpr uint8_t k_paper_a4 = 9;
// The default font (Calibri 11) and the page's print width: A4 landscape (297 mm) within the
// default margins of 0.7 inch either side, in points.
constexpr double k_font_points = 11.0;
constexpr double k_print_width_points = 297.0 / 25.4 * 72.0 - 2 * 0.7 * 72.0;
// The most characters a cell holds.
constexpr qsizetype k_cell_characters = 32767;

// A cell's text: control characters as spaces; a text too long for a cell cut, with a remark
// that says so at its end.
QByteArray cell_text(const QString& text)
{
    const QString clean = without_control_characters(text);
    const qsizetype characters = character_count(clean);
    if (characters <= k_cell_characters)
        return clean.toUtf8();
    const QString remark = QStringLiteral(" […] (texte coupé : %1 caractères au total)").arg(characters);
    return (left_characters(clean, k_cell_characters - remark.size()) + remark).toUtf8();
}

// A centred header: "&C", then the text with "&" doubled (a code there) and control
// characters as spaces, cut within the 255 characters a header holds.
QByteArray centred_header(const QString& text)
{
    constexpr qsizetype k_header_characters = 255;
    QString out = QStringLiteral("&C");
    qsizetype characters = out.size();
    for (char32_t c : without_control_characters(text).toUcs4()) {
        const qsizetype n = c == U'&' ? 2 : 1;
        if (characters + n > k_header_characters)
            break;
        characters += n;
        if (c == U'&')
            out += QLatin1Char('&');
        out += QString::fromUcs4(&c, 1);
    }
    return out.toUtf8();
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path)
{
    lxw_workbook_options options = {};
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    // Each row is written to the sheet's file as the next one starts, so that a sheet of
    // millions of cells takes the memory of one row: rows go in order.
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
}

XlsxWriter::~XlsxWriter()
{
    // Still set only when finish() was not called; closing also frees the workbook.
    if (m_workbook)
        workbook_close(m_workbook);
}

void XlsxWriter::add_sheet(const QString& name)
{
    m_widths.clear();
    m_sheet = workbook_add_worksheet(m_workbook, left_characters(without_control_characters(name), 31).toUtf8().constData());
}

lxw_format* XlsxWriter::format(NumberFormat number, bool bold)
{
    const int key = static_cast<int>(number) * 2 + (bold ? 1 : 0);
    if (lxw_format* f = m_formats.value(key))
        return f;
    if (number == NumberFormat::General && !bold)
        return nullptr;
    lxw_format* f = workbook_add_format(m_workbook);
    if (bold)
        format_set_bold(f);
    if (number == NumberFormat::Whole)
        format_set_num_format_index(f, 3);
    else if (number == NumberFormat::TwoDecimals)
        format_set_num_format_index(f, 4);
    else if (number == NumberFormat::Percent)
        format_set_num_format(f, "0.0%");
    m_formats.insert(key, f);
    return f;
}

void XlsxWriter::write_text(int row, int column, const QString& text, bool bold)
{
    worksheet_write_string(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), cell_text(text).constData(),
                           format(NumberFormat::General, bold));
}

void XlsxWriter::write_number(int row, int column, double value, NumberFormat number, bool bold)
{
    worksheet_write_number(m_sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                           format(number, bold));
}

void XlsxWriter::set_column_width(int column, double width)
{
    worksheet_set_column(m_sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr);
    if (m_widths.size() <= column)
        m_widths.resize(column + 1, 8.43);
    m_widths[column] = width;
}

std::optional<int> XlsxWriter::across_pages_scale(const QList<double>& widths)
{
    // A column of w characters is w times the default font's digit width (7 pixels) and 5
    // pixels of padding wide, at 96 pixels to the inch.
    double points = 0;
    for (double w : widths)
        points += (w * 7 + 5) * 0.75;
    // The scale is a whole percentage: the smallest one that keeps the text at its least size.
    const int least = static_cast<int>(std::ceil(100 * k_least_print_points / k_font_points));
    if (points * least / 100 <= k_print_width_points)
        return std::nullopt;
    return least;
}

void XlsxWriter::freeze_panes(int rows, int columns)
{
    worksheet_freeze_panes(m_sheet, static_cast<lxw_row_t>(rows), static_cast<lxw_col_t>(columns));
}

void XlsxWriter::set_print_layout(const QString& header, int first_repeated_row, int last_repeated_row, int label_columns)
{
    worksheet_set_landscape(m_sheet);
    worksheet_set_paper(m_sheet, k_paper_a4);
    // Pages go down, then across (the default order): each page of a slice of columns goes
    // on with the rows of the one before, down to the totals, as the PDF document does.
    if (const std::optional<int> scale = across_pages_scale(m_widths)) {
        worksheet_set_print_scale(m_sheet, static_cast<uint16_t>(*scale));
        if (label_columns > 0)
            worksheet_repeat_columns(m_sheet, 0, static_cast<lxw_col_t>(label_columns - 1));
    } else {
        worksheet_fit_to_pages(m_sheet, 1, 0);
    }
    if (first_repeated_row <= last_repeated_row)
        worksheet_repeat_rows(m_sheet, static_cast<lxw_row_t>(first_repeated_row),
                              static_cast<lxw_row_t>(last_repeated_row));
    worksheet_set_header(m_sheet, centred_header(header).constData());
    worksheet_set_footer(m_sheet, "&CPage &P / &N");
}

std::optional<QString> XlsxWriter::finish()
{
    if (!m_workbook)
        return QStringLiteral("le classeur n'a pas pu être commencé");
    const lxw_error error = workbook_close(m_workbook);
    // Cleared even on error, because workbook_close has freed the workbook and the destructor must
    // not close it again.
    m_workbook = nullptr;
    if (error != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(error));
    return std::nullopt;
}

} // namespace tolka
