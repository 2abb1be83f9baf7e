#include "tables/tables_window.h"

#include "app/working_state.h"
#include "tables/rendering.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolka {

TablesWindow::TablesWindow(WorkingState& state, UserInterface& ui, QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui)
{
    setObjectName(QStringLiteral("Frmtab"));
    setWindowTitle(QStringLiteral("Elaboration des tableaux"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(m_state.title_line(), this);
    title->setObjectName(QStringLiteral("lblTitre"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    int number = 1;
    for (const RenderedTable& table : rendered_tables()) {
        auto* button = new QPushButton(table.button, this);
        button->setObjectName(QStringLiteral("Command%1").arg(number++));
        connect(button, &QPushButton::clicked, this, [this, &table] { render_table(m_state, m_ui, table, true); });
        layout->addWidget(button);
    }
    auto* quit = new QPushButton(QStringLiteral("Quitter"), this);
    quit->setObjectName(QStringLiteral("Command%1").arg(number));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(quit);
}

TablesWindow* show_tables_window(WorkingState& state, UserInterface& ui, QWidget* owner)
{
    // A window being closed waits for its deletion hidden: it does not count as open.
    TablesWindow* window = nullptr;
    for (TablesWindow* w : owner->findChildren<TablesWindow*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            window = w;
    if (!window)
        window = new TablesWindow(state, ui, owner);
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace tolka
