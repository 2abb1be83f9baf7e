#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace tolka {

struct WorkingState;
class UserInterface;

// A button that the application adds above "Quitter", for an action that reaches beyond the
// cost tables (the workbook and the print take the staff tables too).
struct TablesWindowButton {
    QString object_name;
    QString caption;
    std::function<void(QWidget* window)> clicked;
};

// Frmtab: one button per stored table, each writing the table's CSV file and page and opening
// the page; not modal. It never recomputes a table.
class TablesWindow : public QWidget {
    Q_OBJECT
public:
    TablesWindow(WorkingState& state, UserInterface& ui, QWidget* parent = nullptr,
                 const QList<TablesWindowButton>& buttons = {}, std::function<QString()> notice = {});

    // The title line of the establishment and year whose tables the buttons now render: the
    // configuration may change while the window stays open. The notice is asked again too.
    void show_title();

protected:
    bool event(QEvent* event) override;

private:
    WorkingState& m_state;
    UserInterface& m_ui;
    QLabel* m_title;
    // A line under the title that the application fills (the year's blocking controls), hidden
    // when empty.
    std::function<QString()> m_notice;
    QLabel* m_notice_label;
};

// Shows the tables window, creating it when none is open; an open one is brought to the
// front unchanged. The window belongs to `owner` and is destroyed when closed.
TablesWindow* show_tables_window(WorkingState& state, UserInterface& ui, QWidget* owner,
                                 const QList<TablesWindowButton>& buttons = {}, std::function<QString()> notice = {});

} // namespace tolka
