/*
 * Reads the charts once, then shows them in a modal dialog with one painted tab each. Each view
 * keeps its own copy of its chart and repaints from it, so painting never goes back to the working
 * state. The PDF button works from the state and not from these copies. The dialog holds
 * references to the state and the user interface, which must outlive it.
 */
#include "review/dashboard_window.h"

#include "core/working_state.h"
#include "review/dashboard_painter.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tolka {

ChartView::ChartView(DashboardChart chart, QString subtitle, QWidget* parent)
    : QWidget(parent), m_chart(std::move(chart)), m_subtitle(std::move(subtitle))
{
    // Proportions of a landscape A4 page: 560 / 396 is about 1.414, as is 297 / 210.
    setMinimumSize(560, 396);
    // Qt no longer erases the background before a paint, so paintEvent must cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Also covers the margins left around the centred canvas when the widget has other
    // proportions.
    painter.fillRect(rect(), Qt::white);
    paint_chart(painter, QRectF(rect()), m_chart, m_subtitle);
}

DashboardWindow::DashboardWindow(WorkingState& state, UserInterface& ui, const QList<DashboardChart>& charts,
                                 QWidget* parent)
    : QDialog(parent), m_state(state), m_ui(ui), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("frmTableauDeBord"));
    setWindowTitle(QStringLiteral("Tableau de bord"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(state.title_line(), this);
    title->setObjectName(QStringLiteral("lblTitre"));
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    m_tabs->setObjectName(QStringLiteral("tabGraphiques"));
    // Short tab names; the chart itself carries its full title.
    for (qsizetype i = 0; i < charts.size(); ++i) {
        auto* view = new ChartView(charts[i], state.title_line(), m_tabs);
        view->setObjectName(QStringLiteral("graphique%1").arg(i + 1));
        view->setToolTip(charts[i].title);
        m_tabs->addTab(view, charts[i].tab);
    }
    layout->addWidget(m_tabs, 1);
    auto* buttons = new QDialogButtonBox(this);
    auto* pdf = buttons->addButton(QStringLiteral("&Document PDF"), QDialogButtonBox::ActionRole);
    pdf->setObjectName(QStringLiteral("cmdPdf"));
    auto* close = buttons->addButton(QStringLiteral("&Fermer"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("cmdFermer"));
    layout->addWidget(buttons);
    connect(pdf, &QPushButton::clicked, this, [this] { write_dashboard(m_state, m_ui, true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 760);
}

void open_dashboard_window(WorkingState& state, UserInterface& ui, QWidget* parent)
{
    const std::optional<QList<DashboardChart>> charts = read_dashboard_charts(state, ui);
    // Only a missing list stops here: an empty one would open a window without tabs.
    if (!charts)
        return;
    DashboardWindow window(state, ui, *charts, parent);
    window.exec();
}

} // namespace tolka
