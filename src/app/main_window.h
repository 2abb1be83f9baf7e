#pragma once

#include <QMainWindow>

#include <functional>

class QAction;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmMain: the picture, the title, the version and the menu bar. It only wires menu items
// to the windows and commands of each area.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);

    WorkingState& state() { return m_state; }
    UserInterface& ui() { return m_ui; }

    // The menu item whose objectName is `name` (mnusais, mnudr, mnumktab, ...), or nullptr.
    QAction* item(const QString& name) const;
    // Enables the item and runs `handler` when it is chosen. The program stops at once on a name
    // that is not in the menu's table.
    void connect_item(const QString& name, std::function<void()> handler);

private:
    void build_menu();

    WorkingState& m_state;
    UserInterface& m_ui;
};

} // namespace tolka
