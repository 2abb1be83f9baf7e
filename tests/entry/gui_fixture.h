#pragma once

#include "entry_fixture.h"
#include "support/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tolka::test {

// Shows a window and makes it the active one, so that focus and keys behave as for a user.
inline bool show_active(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Runs `step` on the next modal window that opens (while the caller's click runs its loop).
inline void on_next_modal(QWidget* opener, std::function<void(QWidget*)> step)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, opener, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == opener)
            return;
        timer->stop();
        timer->deleteLater();
        step(modal);
    });
    timer->start();
}

// Clicks `button` of `opener`, which opens a modal window, runs `step` in that window once it
// is active, and closes it if `step` left it open. True when `step` ran.
inline bool click_into_modal(QWidget* opener, QAbstractButton* button, std::function<void(QWidget*)> step)
{
    bool ran = false;
    on_next_modal(opener, [&](QWidget* w) {
        if (!show_active(w))
            return;
        step(w);
        ran = true;
        if (w->isVisible())
            w->close();
    });
    button->click();
    return ran;
}

// Gives `box` the focus and replaces its text by typing `text`, as a user would.
inline void type_into(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, text);
}

// The three ways out of a window: its leave button (named `quit`), Escape in the focused
// field, the close box.
enum class Way { Quitter, Escape, CloseBox };

inline void leave(QWidget* window, Way way, const char* quit)
{
    switch (way) {
    case Way::Quitter: child<QAbstractButton>(window, quit)->click(); break;
    case Way::Escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
    case Way::CloseBox: window->close(); break;
    }
}

// One data row per way out, named after it and `suffix`, its column "way" filled and the
// row handed to `columns` for the others.
inline void add_ways(const char* suffix, const std::function<void(QTestData&)>& columns)
{
    for (const auto& [name, way] :
         {std::pair{"Quitter", Way::Quitter}, std::pair{"Escape", Way::Escape}, std::pair{"close box", Way::CloseBox}})
        columns(QTest::newRow(QByteArray(QByteArray(name) + suffix).constData()) << int(way));
}

} // namespace tolka::test
