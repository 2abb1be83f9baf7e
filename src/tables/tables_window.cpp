/*
 * Builds the window that offers one button per stored table, then the caller's extra buttons, then
 * the one that closes it. A click on a table or extra button first refreshes the title and notice,
 * then runs its action, so what the user reads matches the state the action works on. The state
 * and user interface are held by reference and must outlive the window. show_tables_window is the
 * way in: it reuses a visible window of the same owner or creates one, then refreshes it and
 * brings it to the front.
 */
#include "tables/tables_window.h"

#include "core/working_state.h"
#include "tables/rendering.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolka {

TablesWindow::TablesWindow(WorkingState& state, UserInterface& ui, QWidget* parent, const QList<TablesWindowButton>& buttons,
                           std::function<QString()> notice)
    : QWidget(parent, Qt::Window), m_state(state), m_ui(ui), m_notice(std::move(notice))
{
    setObjectName(QStringLiteral("Frmtab"));
    setWindowTitle(QStringLiteral("Elaboration des tableaux"));
    // Closing destroys the window, so a pointer to it must not be kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(m_state.title_line(), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("lblTitre"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_notice_label = new QLabel(this);
    m_notice_label->setTextFormat(Qt::PlainText);
    m_notice_label->setObjectName(QStringLiteral("lblControles"));
    m_notice_label->setAlignment(Qt::AlignCenter);
    m_notice_label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_notice_label->setVisible(false);
    layout->addWidget(m_notice_label);

    int number = 1;
    for (const StoredTable& table : stored_tables()) {
        auto* button = new QPushButton(table.button, this);
        button->setObjectName(QStringLiteral("Command%1").arg(number++));
        // The handler keeps a reference to the table, not a copy, so the entries of
        // stored_tables() must outlive the window.
        connect(button, &QPushButton::clicked, this, [this, &table] {
            show_title();
            write_table_files(m_state, m_ui, table, true);
        });
        layout->addWidget(button);
    }
    for (const TablesWindowButton& b : buttons) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(b.object_name);
        // The function is copied into the handler because the list of buttons belongs to the
        // caller and may be gone by the time of the click.
        connect(button, &QPushButton::clicked, this, [this, clicked = b.clicked] {
            show_title();
            clicked(this);
        });
        layout->addWidget(button);
    }
    auto* quit = new QPushButton(QStringLiteral("Quitter"), this);
    // Its own name, whatever buttons come before it.
    quit->setObjectName(QStringLiteral("Command7"));
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(quit);
}

void TablesWindow::show_title()
{
    m_title->setText(m_state.title_line());
    // Calling an empty std::function throws, so a window created without a notice takes the empty
    // text, which hides the line.
    const QString notice = m_notice ? m_notice() : QString();
    m_notice_label->setText(notice);
    m_notice_label->setVisible(!notice.isEmpty());
}

bool TablesWindow::event(QEvent* event)
{
    // Catches changes made in another window while this one stayed open.
    if (event->type() == QEvent::WindowActivate)
        show_title();
    return QWidget::event(event);
}

TablesWindow* show_tables_window(WorkingState& state, UserInterface& ui, QWidget* owner,
                                 const QList<TablesWindowButton>& buttons, std::function<QString()> notice)
{
    // A window being closed waits for its deletion hidden: it does not count as open.
    TablesWindow* window = nullptr;
    // A minimised window still counts as visible in Qt, so it is found here and restored below.
    // When one is found, the buttons and notice passed in are ignored.
    for (TablesWindow* w : owner->findChildren<TablesWindow*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            window = w;
    if (!window)
        window = new TablesWindow(state, ui, owner, buttons, std::move(notice));
    window->show_title();
    // Clears the minimised flag alone, so a maximised window stays maximised.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace tolka
