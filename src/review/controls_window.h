#pragma once

#include "review/controls.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace tolka {

struct WorkingState;
class UserInterface;

// "Contrôles": the findings of the year's controls (level, code, sub-section, message), sorted
// by any column. Enter or a double-click on a finding opens the charges window on its
// sub-section; the controls run again when it closes.
class ControlsWindow : public QDialog {
    Q_OBJECT
public:
    ControlsWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);

    const QList<ControlFinding>& findings() const { return m_findings; }

private:
    void refresh();
    void open_selected();
    void selection_changed();

    WorkingState& m_state;
    UserInterface& m_ui;
    QLabel* m_title;
    QSpinBox* m_variation;
    QLabel* m_summary;
    QTreeWidget* m_list;
    QPushButton* m_open;
    QList<ControlFinding> m_findings;
};

// Runs the controls of the current year and shows the window (modal).
void open_controls_window(WorkingState& state, UserInterface& ui, QWidget* parent);

// The tables window's notice: "N contrôles bloquants", or empty when there is none (or when the
// year cannot be read: its failure is left to the action that needs it).
QString controls_notice(WorkingState& state);

} // namespace tolka
