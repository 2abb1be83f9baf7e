#pragma once

#include "review/dashboard.h"

#include <QList>
#include <QString>

#include <optional>

class QPainter;
class QRectF;

namespace tolka {

// Draws one chart in `area`: its title, `subtitle` (the title line of the establishment and
// year) under it, the legend, the axes with their names and graduations in French euros, the
// series (each told apart by its grey level and its hatching, outlined, so that a grey print
// keeps them apart), the referential's ranges and, where there is room, each value. The chart
// is laid out on a canvas of the proportions of a landscape A4 page, centred in `area`, so
// that the window and the PDF document show the same picture. Needs a QGuiApplication.
void paint_chart(QPainter& painter, const QRectF& area, const DashboardChart& chart, const QString& subtitle);

// The charts as a PDF document at `path`, one landscape A4 page each, titled `title`: nothing
// once written, else the French reason it could not be. Needs a QGuiApplication.
std::optional<QString> write_dashboard_pdf(const QList<DashboardChart>& charts, const QString& title, const QString& path);

} // namespace tolka
