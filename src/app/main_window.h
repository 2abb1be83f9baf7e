#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLockFile;

namespace tolka {

struct WorkingState;
class UserInterface;

// frmMain: the picture, the title, the version and the menu bar. It only wires menu items
// to the windows and commands of each area.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Tells the user when another Tolka window already has the same database open.
    MainWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr);
    ~MainWindow() override;

    WorkingState& state() { return m_state; }
    UserInterface& ui() { return m_ui; }

    // The menu item whose objectName is `name` (mnusais, mnudr, mnumktab, ...), or nullptr.
    QAction* item(const QString& name) const;
    // Enables the item and runs `handler` when it is chosen. The program stops at once on a name
    // that is not in the menu's table.
    void connect_item(const QString& name, std::function<void()> handler);

private:
    void build_menu();
    void tell_if_open_elsewhere();

    WorkingState& m_state;
    UserInterface& m_ui;
    // Held while this window is open on the database: the sign for the next window.
    std::unique_ptr<QLockFile> m_open_lock;
};

} // namespace tolka
