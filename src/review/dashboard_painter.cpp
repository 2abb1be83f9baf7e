/*
 * Paints a chart description with any QPainter and writes a list of them to a PDF document, one
 * per page. paint_chart fits a fixed canvas into the given area, stacks title, subtitle and legend
 * from the top down, and leaves the remaining frame to paint_columns or paint_bars. Both take
 * their axis from value_scale and draw shapes through fill_shape, which the legend also uses, so
 * swatches and columns match. Sizes inside the canvas are in its own units, which keeps the layout
 * the same at any output size.
 */
#include "review/dashboard_painter.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace tolka {

namespace {

// The canvas every chart is laid out on: a landscape A4 page's proportions, in its own units.
constexpr qreal k_canvas_width = 1400;
// 1400 / 990 is about 1.414, the ratio of 297 mm to 210 mm.
constexpr qreal k_canvas_height = 990;
constexpr qreal k_margin = 40;

// Sized in pixels, which the painter's scaling turns into canvas units; a size in points would
// depend on the device's resolution. Hinting is off so that text widths measured here stay in
// proportion once scaled.
QFont chart_font(qreal pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixels));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// How a series is told apart: its fill's grey level (a colour of that lightness on screen)
// and, for the third and fourth, a hatching over it; every shape outlined in black.
struct SeriesLook {
    QColor fill;
    Qt::BrushStyle hatching;
};

// The looks repeat after four series, so index 5 looks like index 1. The index must not be
// negative: paint_legend's -1 for the ranges' mark never gets here.
SeriesLook series_look(int index)
{
    static const SeriesLook looks[] = {
        {QColor(40, 70, 120), Qt::NoBrush},        // dark
        {QColor(175, 195, 220), Qt::NoBrush},      // light
        {QColor(245, 245, 245), Qt::BDiagPattern}, // white, diagonal lines
        {QColor(125, 140, 110), Qt::CrossPattern}, // middle, crossed lines
    };
    return looks[index % 4];
}

// Changes the painter's pen and brush without restoring them, so callers set their pen again
// before drawing text or lines.
void fill_shape(QPainter& p, const QRectF& r, int series)
{
    const SeriesLook look = series_look(series);
    // The outline thinner on narrow shapes, so that many columns do not turn black.
    const qreal thin = std::min(r.width(), r.height());
    // An eighth of the shorter side, within limits: a column 4 wide gets 0.5, one 20 wide stops at
    // 1.2, and a shape of no height still gets 0.2.
    const QPen outline = QPen(Qt::black, std::clamp(thin / 8, 0.2, 1.2));
    p.setPen(outline);
    p.setBrush(look.fill);
    p.drawRect(r);
    // A brush holds either a plain fill or a pattern, so the pattern goes over the fill in a
    // second pass. The outline is then drawn again, because the pattern covers its inner half.
    if (look.hatching != Qt::NoBrush) {
        // The hatching at the canvas's scale, so that it looks the same on screen and paper.
        QBrush hatch(Qt::black, look.hatching);
        hatch.setTransform(QTransform::fromScale(1.6, 1.6));
        p.setPen(Qt::NoPen);
        p.setBrush(hatch);
        p.drawRect(r);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
}

// A graduation step of 1, 2 or 5 times a power of ten giving about `wanted` intervals.
double nice_step(double span, int wanted)
{
    // The logarithm below needs a positive number.
    if (span <= 0)
        return 1;
    // For a span of 130 and 6 intervals, raw is about 21.7 and power is 10; 10 and 20 are too
    // small, so the step is 50.
    const double raw = span / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power)
            return m * power;
    return 10 * power;
}

// As value_scale fills it, low <= 0 <= high, both ends are multiples of step, and high is above
// low, so the axis mappings can divide by their difference.
struct ValueScale {
    double low = 0;
    double high = 1;
    double step = 1;
};

// Finds the extent of what will be drawn, starting from 0 so that the base line is part of every
// axis. Values beyond the last category are ignored, as they are when drawing.
ValueScale value_scale(const DashboardChart& chart)
{
    double low = 0;
    double high = 0;
    for (int c = 0; c < chart.categories.size(); ++c) {
        double positive = 0;
        double negative = 0;
        for (const ChartSeries& s : chart.series) {
            if (c >= s.values.size() || !s.values[c])
                continue;
            const double v = *s.values[c];
            // A stack grows up and down from 0 separately: 30, -10 and 20 reach 50 and -10, not
            // 40. paint_columns piles them the same way.
            if (chart.kind == ChartKind::StackedColumns) {
                (v >= 0 ? positive : negative) += v;
            } else {
                positive = std::max(positive, v);
                negative = std::min(negative, v);
            }
        }
        // The ranges count too, otherwise a reference cost above every column would be drawn
        // outside the plot.
        if (c < chart.ranges.size() && chart.ranges[c]) {
            positive = std::max(positive, chart.ranges[c]->high);
            negative = std::min(negative, chart.ranges[c]->low);
        }
        high = std::max(high, positive);
        low = std::min(low, negative);
    }
    // With no value, or zeros only, the axis runs from 0 to 1 in steps of 0.2 instead of having no
    // height.
    if (high == low)
        high = low + 1;
    ValueScale scale;
    scale.step = nice_step(high - low, 6);
    // Rounded outwards to whole steps: from -40 to 90 with a step of 50, the axis goes from -50 to
    // 100.
    scale.low = std::floor(low / scale.step) * scale.step;
    scale.high = std::ceil(high / scale.step) * scale.step;
    return scale;
}

// Zero gets no sign; the sign of a decrease comes with the number's own text.
QString signed_euros(double value, int decimals)
{
    return value > 0 ? QStringLiteral("+") + euros_text(value, decimals) : euros_text(value, decimals);
}

// The legend: one swatch and name per series, then the ranges' mark; returns its height.
qreal paint_legend(QPainter& p, const DashboardChart& chart, qreal top)
{
    const QFont font = chart_font(17);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    struct Entry {
        QString name;
        int series; // -1: the ranges' mark
    };
    QList<Entry> entries;
    // The indexes 0 and 1 must stay those paint_bars picks by sign, or the swatches would no
    // longer match the bars.
    if (chart.kind == ChartKind::Bars) // one series, its increases and decreases told apart
        entries << Entry{QStringLiteral("Hausse"), 0} << Entry{QStringLiteral("Baisse"), 1};
    else
        for (int s = 0; s < chart.series.size(); ++s)
            entries << Entry{chart.series[s].name, s};
    if (!chart.range_name.isEmpty())
        entries << Entry{chart.range_name, -1};
    const qreal swatch = 30;
    const qreal gap = 36;
    qreal width = 0;
    for (const Entry& e : entries)
        width += swatch + 8 + metrics.horizontalAdvance(e.name) + gap;
    // Each entry counted a gap after it; the last one is taken off so that the row is truly
    // centred. Two names 60 wide give 2 * 134 - 36 = 232, and the row starts at 584.
    width -= gap;
    qreal x = (k_canvas_width - width) / 2;
    const qreal h = metrics.height();
    for (const Entry& e : entries) {
        const QRectF box(x, top + (h - 18) / 2, swatch, 18);
        if (e.series >= 0) {
            fill_shape(p, box, e.series);
        } else {
            // The same upright with two caps that paint_columns draws over a category.
            p.setPen(QPen(Qt::black, 2.5));
            p.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
            p.drawLine(QPointF(box.left() + 6, box.top()), QPointF(box.right() - 6, box.top()));
            p.drawLine(QPointF(box.left() + 6, box.bottom()), QPointF(box.right() - 6, box.bottom()));
        }
        p.setPen(Qt::black);
        // Text drawn at a point has its baseline there, hence the ascent added to the top.
        p.drawText(QPointF(x + swatch + 8, top + metrics.ascent()), e.name);
        x += swatch + 8 + metrics.horizontalAdvance(e.name) + gap;
    }
    return h;
}

// Columns (side by side or stacked) over categories along the bottom axis.
void paint_columns(QPainter& p, const DashboardChart& chart, const QRectF& frame)
{
    const ValueScale scale = value_scale(chart);
    const QFont tick_font = chart_font(15);
    const QFontMetricsF ticks(tick_font);
    // Steps below 1, such as 0.2, would all read as whole euros without decimals.
    const int decimals_of_ticks = scale.step < 1 ? 2 : 0;
    qreal tick_width = 0;
    // The half step of slack keeps the last graduation: adding 0.2 again and again may end
    // slightly above scale.high. The widths are measured first because the plot's left edge
    // depends on them.
    for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step)
        tick_width = std::max(tick_width, ticks.horizontalAdvance(euros_text(v, decimals_of_ticks)));

    // Room for the category labels: level when they fit, else slanted, some left out.
    const int n = int(chart.categories.size());
    const QFont label_font = chart_font(15);
    const QFontMetricsF labels(label_font);
    const qreal axis_name_height = 30;
    const qreal left = frame.left() + axis_name_height + tick_width + 12;
    const qreal plot_width = frame.right() - left;
    const qreal slot = plot_width / std::max(n, 1);
    qreal widest = 0;
    for (const QString& c : chart.categories)
        widest = std::max(widest, labels.horizontalAdvance(c));
    // One label too wide for its slot slants them all, so that they stay uniform.
    const bool slanted = widest > slot - 6;
    // A text slanted by 45 degrees takes about 0.71 of its length in height. The limit of 220 is
    // the width at which slanted labels are cut further down; the two must change together.
    const qreal label_room = slanted ? std::min(widest, 220.0) * 0.72 + labels.height() : labels.height() + 6;
    const QRectF plot(left, frame.top(), plot_width, frame.height() - label_room - axis_name_height - 10);
    // The painter's y grows downwards, so scale.low falls on the plot's bottom and scale.high on
    // its top.
    const auto y_of = [&](double v) { return plot.bottom() - (v - scale.low) / (scale.high - scale.low) * plot.height(); };

    // Graduations and their grid lines.
    p.setFont(tick_font);
    // Drawn before the columns, which then cover the grid lines.
    for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step) {
        const qreal y = y_of(v);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        const QString text = euros_text(v, decimals_of_ticks);
        p.drawText(QRectF(plot.left() - tick_width - 8, y - 12, tick_width, 24), Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // The columns.
    const int series = int(chart.series.size());
    const bool stacked = chart.kind == ChartKind::StackedColumns;
    // The columns take 70 % of the slot and the rest separates the categories. With a slot of 100
    // and two series, each column is 35 wide, with 15 left free on either side.
    const qreal group = slot * 0.7;
    const qreal column = stacked ? group : group / std::max(series, 1);
    // Each value over its column (a stack's total over it), in a size that fits the column's
    // width; left out when the columns are too many or too narrow for a readable text.
    double widest_value = 0;
    {
        // Measured at 13 pixels, the largest size allowed, then scaled down from there for the
        // whole chart at once.
        const QFontMetricsF at13(chart_font(13));
        for (int c = 0; c < n; ++c) {
            double total = 0;
            for (const ChartSeries& s : chart.series) {
                const std::optional<double> v = s.values.value(c);
                if (!v)
                    continue;
                total += *v;
                if (!stacked)
                    widest_value = std::max(widest_value, at13.horizontalAdvance(euros_text(*v, chart.decimals)));
            }
            if (stacked)
                widest_value = std::max(widest_value, at13.horizontalAdvance(euros_text(total, chart.decimals)));
        }
    }
    // With a widest text of 80, columns of 60 give 13 * 66 / 80, about 10.7, drawn at 10. Columns
    // of 35 give about 6.7, under the limit of 8, and no value is written.
    const qreal value_pixels = widest_value > 0 ? std::min(13.0, 13.0 * (column + 6) / widest_value) : 13.0;
    // A stack counts once because only its total is written: 14 stacks keep their texts, but with
    // two series side by side 7 categories are the limit.
    const bool show_values = n * (stacked ? 1 : series) <= 14 && value_pixels >= 8;
    // Rounded down, since rounding up could make the text wider than its column.
    const QFont value_font = chart_font(std::floor(value_pixels));
    for (int c = 0; c < n; ++c) {
        const qreal x0 = plot.left() + c * slot + (slot - group) / 2;
        // The ends reached so far by the stack above and below zero, started afresh for each
        // category.
        double up = 0;
        double down = 0;
        for (int s = 0; s < series; ++s) {
            const std::optional<double> v = c < chart.series[s].values.size() ? chart.series[s].values[c] : std::nullopt;
            if (!v)
                continue;
            double from = 0;
            double to = *v;
            if (stacked) {
                // A reference, so that adding the value moves the end of the right pile. For 30,
                // -10 and 20, the shapes span 0 to 30, 0 to -10 and 30 to 50.
                double& base = *v >= 0 ? up : down;
                from = base;
                base += *v;
                to = base;
            }
            // The place depends on the series' index, so a missing value leaves its gap and the
            // other year does not slide into it.
            const qreal x = stacked ? x0 : x0 + s * column;
            // The larger value is the upper edge on the page, which gives a rectangle of positive
            // height for either sign.
            const QRectF r(QPointF(x, y_of(std::max(from, to))), QPointF(x + column, y_of(std::min(from, to))));
            fill_shape(p, r, s);
            if (show_values && !stacked) {
                p.setFont(value_font);
                p.setPen(Qt::black);
                // Above a positive column and below a negative one. The 6 extra units of width are
                // those counted in value_pixels.
                const QRectF text_box(x - 3, *v >= 0 ? r.top() - 22 : r.bottom() + 2, column + 6, 20);
                p.drawText(text_box, Qt::AlignCenter | Qt::TextDontClip, euros_text(*v, chart.decimals));
            }
        }
        // Written above the positive part, but the figure is the net total, decreases deducted. A
        // category without values gets a zero here.
        if (show_values && stacked && series > 0) {
            p.setFont(value_font);
            p.setPen(Qt::black);
            p.drawText(QRectF(x0 - 40, y_of(up) - 22, group + 80, 20), Qt::AlignCenter,
                       euros_text(up + down, chart.decimals));
        }
        // Drawn after the columns so that they do not hide it, once for the category and centred
        // on its slot, whatever the number of series.
        if (c < chart.ranges.size() && chart.ranges[c]) {
            const qreal x = plot.left() + c * slot + slot / 2;
            const qreal cap = std::min(group / 3, 14.0);
            // The line thins out with the columns, so that the marks do not blot out a crowded
            // chart.
            p.setPen(QPen(Qt::black, std::clamp(group / 6, 0.4, 2.5)));
            p.drawLine(QPointF(x, y_of(chart.ranges[c]->low)), QPointF(x, y_of(chart.ranges[c]->high)));
            p.drawLine(QPointF(x - cap, y_of(chart.ranges[c]->low)), QPointF(x + cap, y_of(chart.ranges[c]->low)));
            p.drawLine(QPointF(x - cap, y_of(chart.ranges[c]->high)), QPointF(x + cap, y_of(chart.ranges[c]->high)));
        }
    }

    // Axes.
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    // The horizontal axis stands at zero, which is above the plot's bottom when some values are
    // negative.
    p.drawLine(QPointF(plot.left(), y_of(0)), QPointF(plot.right(), y_of(0)));

    // Category labels, one in `every` when they are too many for their width.
    p.setFont(label_font);
    // Labels need a little more than a line's height between them: for a height of 18 and slots of
    // 8, 19.8 / 8 rounds up to 3, and one label in three is written.
    const int every = std::max(1, int(std::ceil(labels.height() * 1.1 / slot)));
    for (int c = 0; c < n; c += every) {
        const qreal x = plot.left() + c * slot + slot / 2;
        const QString text = labels.elidedText(chart.categories[c], Qt::ElideRight, slanted ? 220 : slot);
        if (slanted) {
            // The rotation must not carry over to the next label, hence the save and restore
            // around each.
            p.save();
            p.translate(x, plot.bottom() + 8);
            p.rotate(-45);
            // The box ends at the origin, so the slanted text rises from the lower left and
            // finishes under its column.
            p.drawText(QRectF(-labels.horizontalAdvance(text), -labels.height() / 2, labels.horizontalAdvance(text),
                              labels.height()),
                       Qt::AlignRight | Qt::AlignVCenter, text);
            p.restore();
        } else {
            p.drawText(QRectF(x - slot / 2, plot.bottom() + 4, slot, labels.height()), Qt::AlignCenter, text);
        }
    }

    // Axis names.
    const QFont axis_font = chart_font(17, true);
    p.setFont(axis_font);
    p.drawText(QRectF(plot.left(), frame.bottom() - axis_name_height, plot.width(), axis_name_height), Qt::AlignCenter,
               chart.category_axis);
    p.save();
    // Turned a quarter to the left, the text reads upwards; its box is centred on the origin, set
    // at the middle of the plot's height.
    p.translate(frame.left(), plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), axis_name_height), Qt::AlignCenter, chart.value_axis);
    p.restore();
}

// Horizontal bars, one per category, signed, their values written at their ends.
void paint_bars(QPainter& p, const DashboardChart& chart, const QRectF& frame)
{
    const ValueScale scale = value_scale(chart);
    const int n = int(chart.categories.size());
    const QFont label_font = chart_font(15);
    const QFontMetricsF labels(label_font);
    qreal label_width = 0;
    for (const QString& c : chart.categories)
        label_width = std::max(label_width, labels.horizontalAdvance(c));
    // Longer names are cut to this width when drawn, so that one long label does not squeeze the
    // bars.
    label_width = std::min(label_width, 380.0);
    const qreal axis_name_height = 30;
    const qreal tick_height = 26;
    const QRectF plot(frame.left() + axis_name_height + label_width + 12, frame.top(),
                      frame.width() - axis_name_height - label_width - 12 - 20,
                      frame.height() - tick_height - axis_name_height - 10);
    // Room at both ends for the values' texts.
    const QFont value_font = chart_font(14);
    const QFontMetricsF values(value_font);
    qreal value_width = 0;
    // Only the first series is drawn in this kind of chart. The 10 units added cover the gap of 6
    // between a bar and its text.
    if (!chart.series.isEmpty())
        for (const std::optional<double>& v : chart.series.first().values)
            if (v)
                value_width = std::max(value_width, values.horizontalAdvance(signed_euros(*v, chart.decimals)) + 10);
    // Room is kept only on a side that has bars: with increases alone, scale.low is 0 and the bars
    // start at the plot's left edge.
    const qreal inner_left = plot.left() + (scale.low < 0 ? value_width : 0);
    const qreal inner_right = plot.right() - (scale.high > 0 ? value_width : 0);
    const auto x_of = [&](double v) {
        return inner_left + (v - scale.low) / (scale.high - scale.low) * (inner_right - inner_left);
    };

    const QFont tick_font = chart_font(14);
    p.setFont(tick_font);
    for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step) {
        const qreal x = x_of(v);
        p.setPen(QPen(QColor(200, 200, 200), 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 90, plot.bottom() + 4, 180, tick_height), Qt::AlignHCenter | Qt::AlignTop,
                   euros_text(v, scale.step < 1 ? 2 : 0));
    }

    const qreal slot = plot.height() / std::max(n, 1);
    for (int c = 0; c < n; ++c) {
        const qreal y = plot.top() + c * slot;
        p.setFont(label_font);
        p.setPen(Qt::black);
        p.drawText(QRectF(frame.left() + axis_name_height, y, label_width, slot), Qt::AlignRight | Qt::AlignVCenter,
                   labels.elidedText(chart.categories[c], Qt::ElideRight, label_width));
        // value() gives nothing past the end of the list, so a category without a figure keeps its
        // label and gets no bar.
        const std::optional<double> v = chart.series.isEmpty() ? std::nullopt : chart.series.first().values.value(c);
        if (!v)
            continue;
        // A decrease extends to the left of zero, so the ends are put in order first. The bar
        // fills the middle 64 % of its slot's height.
        const QRectF r(QPointF(std::min(x_of(0), x_of(*v)), y + slot * 0.18),
                       QPointF(std::max(x_of(0), x_of(*v)), y + slot * 0.82));
        // Increases dark, decreases light: the sign reads in grey too, beside its "+" or "-".
        fill_shape(p, r, *v >= 0 ? 0 : 1);
        p.setFont(value_font);
        p.setPen(Qt::black);
        const QString text = signed_euros(*v, chart.decimals);
        // The text goes beyond the bar's free end, away from zero, into the room reserved by
        // value_width.
        if (*v >= 0)
            p.drawText(QRectF(r.right() + 6, y, value_width, slot), Qt::AlignLeft | Qt::AlignVCenter, text);
        else
            p.drawText(QRectF(r.left() - 6 - value_width, y, value_width, slot), Qt::AlignRight | Qt::AlignVCenter, text);
    }

    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Zero is inside the axis whatever the values, and the line is drawn last so that it stays
    // visible over the bars' ends.
    p.drawLine(QPointF(x_of(0), plot.top()), QPointF(x_of(0), plot.bottom()));

    p.setFont(chart_font(17, true));
    // The names change places compared with the columns: values run along the bottom, categories
    // up the side.
    p.drawText(QRectF(plot.left(), frame.bottom() - axis_name_height, plot.width(), axis_name_height), Qt::AlignCenter,
               chart.value_axis);
    p.save();
    p.translate(frame.left(), plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2, 0, plot.height(), axis_name_height), Qt::AlignCenter, chart.category_axis);
    p.restore();
}

} // namespace

// The painter must already be active. Its state is saved on entry and restored on both ways out,
// so a caller can paint several charts with the same one.
void paint_chart(QPainter& painter, const QRectF& area, const DashboardChart& chart, const QString& subtitle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The canvas centred in the area, its proportions kept.
    const qreal scale = std::min(area.width() / k_canvas_width, area.height() / k_canvas_height);
    // Moved before it is scaled, so the offsets are in the area's units. An area of 700 by 990
    // gives a scale of 0.5 and a canvas 495 high, with 247.5 left above and below.
    painter.translate(area.center().x() - k_canvas_width * scale / 2, area.center().y() - k_canvas_height * scale / 2);
    painter.scale(scale, scale);
    // Only the canvas is filled; the strips around it keep what the caller painted there.
    painter.fillRect(QRectF(0, 0, k_canvas_width, k_canvas_height), Qt::white);

    qreal top = k_margin;
    // The title narrowed, the painter scaled around its centre, when it is too long for the page.
    const qreal title_room = k_canvas_width - 2 * k_margin;
    const QFont title_font = chart_font(28, true);
    const QFontMetricsF title_metrics(title_font);
    const qreal title_width = title_metrics.horizontalAdvance(chart.title);
    // The room is 1320. A title 1600 wide is scaled by 0.825; one 2640 wide would need 0.5, is
    // held at 0.6 and loses its end instead.
    const qreal narrowing = title_width > title_room ? std::max(0.6, title_room / title_width) : 1.0;
    const qreal title_height = title_metrics.height();
    painter.save();
    painter.translate(k_canvas_width / 2, top + title_height / 2);
    painter.scale(narrowing, narrowing);
    painter.setFont(title_font);
    painter.setPen(Qt::black);
    // The room measured before scaling: at 0.6, 1320 becomes 2200, the width beyond which the
    // title is cut.
    const qreal drawn = title_room / narrowing;
    painter.drawText(QRectF(-drawn / 2, -title_height / 2, drawn, title_height), Qt::AlignCenter | Qt::TextDontClip,
                     title_metrics.elidedText(chart.title, Qt::ElideRight, drawn));
    painter.restore();
    top += title_height + 4;
    const QFont subtitle_font = chart_font(17);
    painter.setFont(subtitle_font);
    const qreal subtitle_height = QFontMetricsF(subtitle_font).height();
    painter.drawText(QRectF(k_margin, top, k_canvas_width - 2 * k_margin, subtitle_height), Qt::AlignCenter, subtitle);
    top += subtitle_height + 20;

    // Leaves before the legend and the axes, which would have nothing to describe.
    if (chart.categories.isEmpty()) {
        painter.setFont(chart_font(22));
        painter.drawText(QRectF(k_margin, top, k_canvas_width - 2 * k_margin, k_canvas_height - top - k_margin),
                         Qt::AlignCenter,
                         chart.empty_text.isEmpty() ? QStringLiteral("Aucune donnée à représenter") : chart.empty_text);
        // Pairs with the first save, which this early return would otherwise leave open.
        painter.restore();
        return;
    }
    top += paint_legend(painter, chart, top) + 24;
    // Everything left under the legend, within the margins. The drawing functions place their axis
    // names and labels inside it.
    const QRectF frame(k_margin, top, k_canvas_width - 2 * k_margin, k_canvas_height - top - k_margin);
    if (chart.kind == ChartKind::Bars)
        paint_bars(painter, chart, frame);
    else
        paint_columns(painter, chart, frame);
    painter.restore();
}

// Returns nothing on success and the reason on failure. A failure may leave an incomplete file at
// `path`; removing it is not done here.
std::optional<QString> write_dashboard_pdf(const QList<DashboardChart>& charts, const QString& title, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        // Declared in an inner block so that the writer is gone before the file is closed. The
        // painter, declared after it, is destroyed first, also on the early returns.
        QPdfWriter writer(&file);
        // Resolution and page layout are set before painting begins, because the page size read
        // below depends on both.
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tolka"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return QStringLiteral("la mise en page du document a échoué");
        // The printable area in the writer's own units, about 3272 by 2244 at this resolution. The
        // height is the tighter limit, so the canvas is scaled by about 2.27.
        const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        for (int i = 0; i < charts.size(); ++i) {
            // The first page exists once painting has begun; asking for it again would leave a
            // blank one in front.
            if (i > 0 && !writer.newPage())
                return QStringLiteral("la mise en page du document a échoué");
            paint_chart(painter, page, charts[i], title);
        }
        // Finishes the document, so its last parts are written while the file is still open.
        painter.end();
    }
    file.close();
    // Checked after closing, because the file buffers its writes and a full disk may show only
    // when the buffer is flushed.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return std::nullopt;
}

} // namespace tolka
