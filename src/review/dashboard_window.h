#pragma once

#include "review/dashboard.h"

#include <QDialog>
#include <QWidget>

class QTabWidget;

namespace tolka {

struct WorkingState;
class UserInterface;

// One chart, drawn by the same code as the PDF document's pages, at the widget's size.
class ChartView : public QWidget {
    Q_OBJECT
public:
    ChartView(DashboardChart chart, QString subtitle, QWidget* parent = nullptr);
    const DashboardChart& chart() const { return m_chart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DashboardChart m_chart;
    QString m_subtitle;
};

// "Tableau de bord": one tab per chart (Ctrl+Tab goes from one to the next), "Document PDF"
// writes and opens FINESS.ANNEE.tableau-de-bord.pdf, "Fermer" closes the window.
class DashboardWindow : public QDialog {
    Q_OBJECT
public:
    DashboardWindow(WorkingState& state, UserInterface& ui, const QList<DashboardChart>& charts, QWidget* parent = nullptr);

private:
    WorkingState& m_state;
    UserInterface& m_ui;
    QTabWidget* m_tabs;
};

// Reads the year's charts and shows the window (modal); a failed read is reported and opens
// nothing.
void open_dashboard_window(WorkingState& state, UserInterface& ui, QWidget* parent);

} // namespace tolka
