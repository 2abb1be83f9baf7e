#include "core/table_printer.h"

#include "core/pdf_update.h"
#include "core/text_rules.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace tolka {

namespace {

constexpr qreal k_cell_points = 7.0;
constexpr qreal k_heading_points = 8.5;
constexpr qreal k_title_points = 10.0;
constexpr qreal k_margin_mm = 10.0;
// Widest column, as a share of the page width: label columns, then the others.
constexpr qreal k_label_share = 0.3;
constexpr qreal k_column_share = 0.2;

QFont font_of(qreal points, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: the text copied from the document reads as typed ("ff", not one glyph).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// A cell font's glyphs and advances for the characters of Latin-1, so that the many cell
// texts (numbers, mostly) are measured and drawn without being shaped one by one; other
// texts go through the font's full layout.
class CellGlyphs {
public:
    CellGlyphs(const QFont& font, const QPaintDevice& device) : m_metrics(font, &device)
    {
        m_raw = QRawFont::fromFont(font);
        m_raw.setPixelSize(font.pointSizeF() * device.logicalDpiY() / 72.0);
        QString latin1;
        for (int c = 0; c < k_count; ++c)
            latin1 += QChar(c < 32 ? 32 : c);
        const QList<quint32> glyphs = m_raw.isValid() ? m_raw.glyphIndexesForString(latin1) : QList<quint32>();
        const QList<QPointF> advances = m_raw.isValid() ? m_raw.advancesForGlyphIndexes(glyphs) : QList<QPointF>();
        for (int c = 0; c < k_count; ++c) {
            m_glyph[c] = c >= 32 && c < glyphs.size() && c < advances.size() ? glyphs.at(c) : 0;
            m_advance[c] = m_glyph[c] ? advances.at(c).x() : 0;
        }
    }

    const QFontMetricsF& metrics() const { return m_metrics; }

    // Whether each character of the text has its glyph here.
    bool simple(const QString& text) const
    {
        for (QChar ch : text)
            if (ch.unicode() >= k_count || !m_glyph[ch.unicode()])
                return false;
        return true;
    }

    qreal width(const QString& text) const
    {
        if (!simple(text))
            return m_metrics.horizontalAdvance(text);
        qreal w = 0;
        for (QChar ch : text)
            w += m_advance[ch.unicode()];
        return w;
    }

    // Glyphs placed on a page, drawn in one go.
    struct Run {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    // Adds the text's glyphs from `origin` on its baseline; false for a text that is not simple.
    bool add(Run& run, const QPointF& origin, const QString& text) const
    {
        if (!simple(text))
            return false;
        qreal x = origin.x();
        for (QChar ch : text) {
            run.glyphs << m_glyph[ch.unicode()];
            run.positions << QPointF(x, origin.y());
            x += m_advance[ch.unicode()];
        }
        return true;
    }

    void draw(QPainter& painter, Run& run) const
    {
        if (run.glyphs.isEmpty())
            return;
        QGlyphRun glyphs;
        glyphs.setRawFont(m_raw);
        glyphs.setGlyphIndexes(run.glyphs);
        glyphs.setPositions(run.positions);
        painter.drawGlyphRun(QPointF(0, 0), glyphs);
        run.glyphs.clear();
        run.positions.clear();
    }

private:
    static constexpr int k_count = 256;
    QFontMetricsF m_metrics;
    QRawFont m_raw;
    quint32 m_glyph[k_count];
    qreal m_advance[k_count];
};

// What a cell shows on paper: a number's grouping spaces become no-break spaces, a control
// character a space.
QString paper_text(const ShownCell& cell)
{
    if (!cell.is_number())
        return without_control_characters(cell.shown);
    QString text = cell.shown;
    text.replace(QLatin1Char(' '), QChar(0x00A0));
    return text;
}

// The measures of one page, in device units.
struct Metrics {
    qreal width = 0;
    qreal height = 0;
    qreal pad = 0;
    qreal row = 0;
    qreal heading = 0;
    qreal top = 0;         // the title lines
    qreal table_title = 0; // a table's name above it, when it starts down a page
    qreal footer = 0;
    qreal gap = 0; // between two blocks
    qreal body_bottom() const { return height - footer; }
};

// One block's measures: the width of each column, its slices and its number of rows.
struct BlockLayout {
    QList<qreal> columns;
    QList<QList<int>> slices; // the columns of each slice of the width, label columns first
    int rows = 0;
};

// A part of a block on one page: some of its columns and a run of its rows, under its
// header rows (and its heading on the first part).
struct Piece {
    int table = 0;
    int block = 0;
    int slice = 0;
    int first_row = 0;
    int end_row = 0;
    bool heading = false;
    bool table_title = false; // the table's name above it: a table that starts down a page
    bool starts_table = false;
    qreal y = 0;
};

// A page: the name on top is that of the table its first piece belongs to.
struct Page {
    int table = 0;
    QList<Piece> pieces;
};

// The cells of one block as they are printed, packed: per row, the texts one after the other
// in UTF-8 with where each begins, and each cell's emphasis. Only the table being printed is
// held, in about a sixth of the memory of its shown cells.
class PackedRows {
public:
    void add(const ShownRow& row)
    {
        QByteArray texts;
        QList<quint32> starts;
        QByteArray flags;
        starts.reserve(row.size() + 1);
        flags.reserve(row.size());
        for (const ShownCell& cell : row) {
            starts << static_cast<quint32>(texts.size());
            texts += paper_text(cell).toUtf8();
            flags += static_cast<char>((cell.bold ? 1 : 0) | (static_cast<int>(cell.alignment) << 1));
        }
        starts << static_cast<quint32>(texts.size());
        m_texts << texts;
        m_starts << starts;
        m_flags << flags;
    }

    int cells(int r) const { return static_cast<int>(m_flags.at(r).size()); }
    bool empty(int r, int c) const { return m_starts.at(r).at(c) == m_starts.at(r).at(c + 1); }
    QString text(int r, int c) const
    {
        const quint32 start = m_starts.at(r).at(c);
        return QString::fromUtf8(m_texts.at(r).constData() + start, m_starts.at(r).at(c + 1) - start);
    }
    bool bold(int r, int c) const { return m_flags.at(r).at(c) & 1; }
    Alignment alignment(int r, int c) const { return static_cast<Alignment>((m_flags.at(r).at(c) >> 1) & 3); }

private:
    QList<QByteArray> m_texts;
    QList<QList<quint32>> m_starts;
    QList<QByteArray> m_flags;
};

// When the capped columns leave room on the page, shares it out to those that were cut, in
// equal parts up to each one's natural width, so that a long text is cut only where the page
// is full. A block wider than the page keeps its capped widths: it goes on in slices.
void share_spare_width(QList<qreal>& columns, const QList<qreal>& natural, qreal spare)
{
    // Each round fills some column up to its natural width, or gives out all that is left.
    bool filled = true;
    while (filled && spare > 0) {
        QList<int> short_of;
        for (int c = 0; c < columns.size(); ++c)
            if (columns.at(c) < natural.at(c))
                short_of << c;
        if (short_of.isEmpty())
            return;
        const qreal part = spare / short_of.size();
        filled = false;
        for (int c : short_of) {
            const qreal lack = natural.at(c) - columns.at(c);
            filled = filled || lack <= part;
            const qreal given = std::min(part, lack);
            columns[c] += given;
            spare -= given;
        }
    }
}

// Measures a block from its rows: the widest text of each column, within bounds, and the
// slices of its width.
BlockLayout lay_out_block(const StreamedBlock& block, const Metrics& m, const CellGlyphs& plain, const CellGlyphs& bold)
{
    BlockLayout lay;
    block.rows([&](const ShownRow& row) {
        if (lay.columns.size() < row.size())
            lay.columns.resize(row.size(), 4 * m.pad);
        for (qsizetype c = 0; c < row.size(); ++c) {
            const ShownCell& cell = row.at(c);
            const QString text = paper_text(cell);
            const qreal w = text.isEmpty() ? 0 : (cell.bold ? bold : plain).width(text);
            lay.columns[c] = std::max(lay.columns[c], w + 2 * m.pad);
        }
        ++lay.rows;
    });
    const int n = static_cast<int>(lay.columns.size());
    const int labels = std::min(block.label_columns, n);
    const QList<qreal> natural = lay.columns;
    qreal total = 0;
    for (int c = 0; c < n; ++c) {
        lay.columns[c] = std::min(lay.columns[c], m.width * (c < labels ? k_label_share : k_column_share));
        total += lay.columns[c];
    }
    share_spare_width(lay.columns, natural, m.width - total);
    qreal label_width = 0;
    for (int c = 0; c < labels; ++c)
        label_width += lay.columns[c];
    QList<int> slice;
    qreal x = label_width;
    const auto start_slice = [&] {
        slice.clear();
        for (int c = 0; c < labels; ++c)
            slice << c;
        x = label_width;
    };
    start_slice();
    for (int c = labels; c < n; ++c) {
        if (x + lay.columns[c] > m.width && slice.size() > labels) {
            lay.slices << slice;
            start_slice();
        }
        slice << c;
        x += lay.columns[c];
    }
    if (slice.size() > labels || lay.slices.isEmpty())
        lay.slices << slice;
    return lay;
}

// Places every block of every table on pages. Each slice of a block goes where the one before
// ends when it fits whole in what is left of the page, a table's first under its name; else
// on a new page, where one taller than a page starts when its header rows and a row fit; rows
// that do not fit go on on the next page under the header rows again. A row is never split.
QList<Page> paginate(const QList<StreamedTable>& tables, const QList<QList<BlockLayout>>& layouts, const Metrics& m)
{
    QList<Page> pages;
    qreal y = 0;
    const auto new_page = [&](int table) {
        pages << Page{table, {}};
        y = m.top;
    };
    for (int t = 0; t < tables.size(); ++t) {
        for (int b = 0; b < tables.at(t).blocks.size(); ++b) {
            const StreamedBlock& block = tables.at(t).blocks.at(b);
            const BlockLayout& lay = layouts.at(t).at(b);
            const int rows = lay.rows;
            const int headers = std::min(block.header_rows, rows);
            for (int s = 0; s < lay.slices.size(); ++s) {
                const bool starts_table = b == 0 && s == 0;
                const qreal head = (block.heading.isEmpty() ? 0 : m.heading) + headers * m.row;
                const qreal whole = head + (rows - headers) * m.row;
                bool title = false;
                if (pages.isEmpty()) {
                    new_page(t);
                } else {
                    const qreal name = starts_table ? m.table_title : 0;
                    if (y + name + whole <= m.body_bottom())
                        title = starts_table;
                    else if (m.top + whole <= m.body_bottom()
                             || y + name + head + (rows > headers ? m.row : 0) > m.body_bottom())
                        new_page(t);
                    else
                        title = starts_table;
                }
                int r = headers;
                bool first = true;
                do {
                    const bool heading = first && !block.heading.isEmpty();
                    const qreal piece_head = (heading ? m.heading : 0) + headers * m.row;
                    if (!first && y + piece_head + (r < rows ? m.row : 0) > m.body_bottom())
                        new_page(t);
                    Piece piece{t, b, s, r, r, heading, title, starts_table && first, y};
                    if (title)
                        y += m.table_title;
                    y += piece_head;
                    const int fit = std::max(1, static_cast<int>(std::floor((m.body_bottom() - y) / m.row)));
                    piece.end_row = std::min(rows, r + fit);
                    y += (piece.end_row - r) * m.row + m.gap;
                    r = piece.end_row;
                    pages.last().pieces << piece;
                    first = false;
                    title = false;
                } while (r < rows);
            }
        }
    }
    return pages;
}

class PagePainter {
public:
    PagePainter(QPainter& painter, const Metrics& m, const QPaintDevice& device, const CellGlyphs& plain_glyphs,
                const CellGlyphs& bold_glyphs)
        : m_painter(painter), m_m(m), m_plain(font_of(k_cell_points, false)), m_bold(font_of(k_cell_points, true)),
          m_heading(font_of(k_heading_points, true)), m_title(font_of(k_title_points, true)),
          m_plain_metrics(m_plain, &device), m_bold_metrics(m_bold, &device), m_plain_glyphs(plain_glyphs),
          m_bold_glyphs(bold_glyphs)
    {
        QPen pen(Qt::black);
        pen.setWidthF(0.4 * device.logicalDpiX() / 72.0);
        m_painter.setPen(pen);
    }

    void paint(const Page& page, int number, int count, const QList<StreamedTable>& tables,
               const QList<QList<BlockLayout>>& layouts, const QHash<int, QList<PackedRows>>& rows)
    {
        const StreamedTable& table = tables.at(page.table);
        const QFontMetricsF title(m_title, m_painter.device());
        m_painter.setFont(m_title);
        m_painter.drawText(QPointF(0, title.ascent()), without_control_characters(table.subtitle));
        m_painter.drawText(QPointF(0, title.height() * 1.4 + title.ascent()), without_control_characters(table.title));
        for (Piece piece : page.pieces) {
            if (piece.table_title) {
                m_painter.setFont(m_title);
                m_painter.drawText(QPointF(0, piece.y + (m_m.table_title - title.height()) / 2 + title.ascent()),
                                   without_control_characters(tables.at(piece.table).title));
                piece.y += m_m.table_title;
            }
            paint_piece(piece, tables.at(piece.table).blocks.at(piece.block), layouts.at(piece.table).at(piece.block),
                        rows.value(piece.table).at(piece.block));
        }
        m_painter.setFont(m_plain);
        const QString foot = QStringLiteral("Page %1 / %2").arg(number).arg(count);
        const qreal w = m_plain_metrics.horizontalAdvance(foot);
        m_painter.drawText(QPointF((m_m.width - w) / 2, m_m.height - m_plain_metrics.descent()), foot);
    }

private:
    void paint_piece(const Piece& piece, const StreamedBlock& block, const BlockLayout& lay, const PackedRows& cells)
    {
        qreal y = piece.y;
        if (piece.heading) {
            m_painter.setFont(m_heading);
            const QFontMetricsF fm(m_heading, m_painter.device());
            m_painter.drawText(QPointF(0, y + (m_m.heading - fm.height()) / 2 + fm.ascent()),
                               without_control_characters(block.heading));
            y += m_m.heading;
        }
        const QList<int>& columns = lay.slices.at(piece.slice);
        QList<int> rows;
        for (int r = 0; r < std::min(block.header_rows, lay.rows); ++r)
            rows << r;
        for (int r = piece.first_row; r < piece.end_row; ++r)
            rows << r;
        if (rows.isEmpty())
            return;
        qreal width = 0;
        for (int c : columns)
            width += lay.columns.at(c);
        const qreal height = rows.size() * m_m.row;
        QList<QLineF> lines;
        lines.reserve(rows.size() + columns.size() + 2);
        for (int i = 0; i <= rows.size(); ++i)
            lines << QLineF(0, y + i * m_m.row, width, y + i * m_m.row);
        qreal x = 0;
        lines << QLineF(0, y, 0, y + height);
        for (int c : columns) {
            x += lay.columns.at(c);
            lines << QLineF(x, y, x, y + height);
        }
        m_painter.drawLines(lines);
        // One run of glyphs per row and font: a page holds thousands of cells.
        CellGlyphs::Run runs[2];
        const CellGlyphs* glyphs[2] = {&m_plain_glyphs, &m_bold_glyphs};
        for (int i = 0; i < rows.size(); ++i) {
            const int r = rows.at(i);
            const qreal baseline = y + i * m_m.row + (m_m.row - m_plain_metrics.height()) / 2 + m_plain_metrics.ascent();
            qreal left = 0;
            for (int c : columns) {
                const qreal column = lay.columns.at(c);
                if (c < cells.cells(r) && !cells.empty(r, c)) {
                    const bool bold = cells.bold(r, c);
                    const int b = bold ? 1 : 0;
                    QString text = cells.text(r, c);
                    const QPointF origin = place(text, glyphs[b]->width(text), bold, cells.alignment(r, c), left, column,
                                                 baseline);
                    if (!glyphs[b]->add(runs[b], origin, text)) {
                        m_painter.setFont(bold ? m_bold : m_plain);
                        m_painter.drawText(origin, text);
                    }
                }
                left += column;
            }
            glyphs[0]->draw(m_painter, runs[0]);
            glyphs[1]->draw(m_painter, runs[1]);
        }
    }

    // Where the text starts in its column, by the cell's alignment; a text wider than the
    // column is cut with "…".
    QPointF place(QString& text, qreal text_width, bool bold, Alignment alignment, qreal left, qreal column,
                  qreal baseline) const
    {
        const qreal room = column - 2 * m_m.pad;
        if (text_width > room) {
            text = (bold ? m_bold_metrics : m_plain_metrics).elidedText(text, Qt::ElideRight, room);
            text_width = (bold ? m_bold_glyphs : m_plain_glyphs).width(text);
        }
        qreal x = left + m_m.pad;
        if (alignment == Alignment::Right)
            x = left + column - m_m.pad - text_width;
        else if (alignment == Alignment::Center)
            x = left + (column - text_width) / 2;
        return QPointF(x, baseline);
    }

    QPainter& m_painter;
    const Metrics& m_m;
    QFont m_plain;
    QFont m_bold;
    QFont m_heading;
    QFont m_title;
    QFontMetricsF m_plain_metrics;
    QFontMetricsF m_bold_metrics;
    const CellGlyphs& m_plain_glyphs;
    const CellGlyphs& m_bold_glyphs;
};

} // namespace

std::optional<int> print_tables(QPagedPaintDevice& device, const QList<StreamedTable>& tables,
                                QList<PdfOutlineEntry>* starts)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(k_margin_mm, k_margin_mm, k_margin_mm, k_margin_mm),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return std::nullopt;

    const CellGlyphs plain_glyphs(font_of(k_cell_points, false), device);
    const CellGlyphs bold_glyphs(font_of(k_cell_points, true), device);
    const QFontMetricsF& plain = plain_glyphs.metrics();
    const QFontMetricsF title(font_of(k_title_points, true), &device);
    Metrics m;
    m.width = device.width();
    m.height = device.height();
    m.pad = plain.averageCharWidth() * 0.6;
    m.row = plain.height() * 1.45;
    m.heading = QFontMetricsF(font_of(k_heading_points, true), &device).height() * 2;
    m.top = title.height() * 3.4;
    m.table_title = title.height() * 2;
    m.footer = plain.height() * 2.5;
    m.gap = m.row;

    // Every page is numbered out of all of them: the tables are measured first, then read
    // again one at a time to be printed.
    QList<QList<BlockLayout>> layouts;
    for (const StreamedTable& table : tables) {
        QList<BlockLayout> blocks;
        for (const StreamedBlock& block : table.blocks)
            blocks << lay_out_block(block, m, plain_glyphs, bold_glyphs);
        layouts << blocks;
    }
    const QList<Page> pages = paginate(tables, layouts, m);
    if (starts) {
        // Where each table starts: its name on top of a page, or above its first piece.
        const qreal to_points = 72.0 / device.logicalDpiY();
        const qreal margin = k_margin_mm / 25.4 * 72.0;
        starts->clear();
        for (int p = 0; p < pages.size(); ++p)
            for (const Piece& piece : pages.at(p).pieces)
                if (piece.starts_table)
                    *starts << PdfOutlineEntry{without_control_characters(tables.at(piece.table).title), p,
                                               margin + (piece.table_title ? piece.y : 0) * to_points};
    }
    PagePainter page_painter(painter, m, device, plain_glyphs, bold_glyphs);
    // The rows of the tables on the page being painted, each read once as its first page comes.
    QHash<int, QList<PackedRows>> rows;
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage())
            return std::nullopt;
        const Page& page = pages.at(p);
        QSet<int> on_page;
        for (const Piece& piece : page.pieces)
            on_page.insert(piece.table);
        on_page.insert(page.table);
        for (auto it = rows.begin(); it != rows.end();)
            it = on_page.contains(it.key()) ? std::next(it) : rows.erase(it);
        for (int t : on_page) {
            if (rows.contains(t))
                continue;
            QList<PackedRows>& packed_blocks = rows[t];
            for (const StreamedBlock& block : tables.at(t).blocks) {
                PackedRows packed;
                block.rows([&packed](const ShownRow& row) { packed.add(row); });
                packed_blocks << packed;
            }
        }
        page_painter.paint(page, p + 1, static_cast<int>(pages.size()), tables, layouts, rows);
    }
    if (!painter.end())
        return std::nullopt;
    return static_cast<int>(pages.size());
}

std::optional<QString> write_pdf_file(const QList<StreamedTable>& tables, const PdfAbout& about, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    PdfAdditions additions{about.author, about.subject, {}};
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(without_control_characters(about.title));
        writer.setCreator(QStringLiteral("Tolka"));
        if (!print_tables(writer, tables, &additions.outline))
            return QStringLiteral("la mise en page du document a échoué");
    }
    // Every write of the document is checked by the file's error state.
    file.close();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // The author, subject and outline, which the PDF writer does not write.
    return append_pdf_additions(path, additions);
}

} // namespace tolka
