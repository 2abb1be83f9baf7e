#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace tolka {

// A small writer of .xlsx workbooks over libxlsxwriter: sheets of text and numeric cells,
// bold and number formats, column widths, frozen panes and the print set-up. The library
// writes the file at `path` itself (a staged file's temporary path), its working files in the
// same folder. Cells are written row after row (a row before an earlier one is lost), texts
// within the cells (no table of shared strings). Every text it writes, headers included, has its control characters written
// as spaces (XML holds none of them).
class XlsxWriter {
public:
    // The number formats: Excel's built-in "#,##0" and "#,##0.00", which follow the reader's
    // locale (a French Excel shows "# ##0" and "# ##0,00"); a percentage with one decimal
    // ("0.0%", shown "12,5%" by a French Excel) of a fraction.
    enum class NumberFormat { General, Whole, TwoDecimals, Percent };

    explicit XlsxWriter(const QString& path);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // False when the workbook could not be started.
    bool ok() const { return m_workbook != nullptr; }

    // Starts a sheet; the cells below go to it. The name is at most 31 characters.
    void add_sheet(const QString& name);
    // A text longer than a cell holds (32 767 characters) is cut, a remark at its end saying so.
    void write_text(int row, int column, const QString& text, bool bold);
    void write_number(int row, int column, double value, NumberFormat format, bool bold);
    // Width in characters of the default font.
    void set_column_width(int column, double width);
    void freeze_panes(int rows, int columns);
    // Landscape A4, the header text centred on top (cut within the 255 characters a header
    // holds) and "Page n / N" at the foot, rows first_row..last_row (when first_row <= last_row)
    // repeated on every printed page. A sheet whose columns (set_column_width) fit one page
    // wide with its text printed at k_least_print_points or more is printed one page wide;
    // a wider one at that size, across as many pages as it takes, its first `label_columns`
    // columns repeated on each; pages go down, then across, as the PDF document's slices do.
    void set_print_layout(const QString& header, int first_repeated_row, int last_repeated_row, int label_columns);

    // The smallest size of a printed sheet's text, in points.
    static constexpr double k_least_print_points = 7.0;
    // The print scale, in percent, that a sheet of columns this wide (in characters of the
    // default font) is printed at: nothing when it fits one page wide at k_least_print_points
    // or more, else the scale that prints its text at that size.
    static std::optional<int> across_pages_scale(const QList<double>& widths);

    // The library's workbook and current sheet, for what this writer does not wrap (charts);
    // null when the workbook could not be started or no sheet was added.
    lxw_workbook* library_workbook() const { return m_workbook; }
    lxw_worksheet* library_sheet() const { return m_sheet; }

    // Closes the workbook, writing the file: nothing once written, else the French reason.
    std::optional<QString> finish();

private:
    lxw_format* format(NumberFormat number, bool bold);

    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QMap<int, lxw_format*> m_formats;
    QList<double> m_widths; // the current sheet's column widths
};

} // namespace tolka
