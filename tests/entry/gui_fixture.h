#pragma once

#include "entry_fixture.h"

#include <QApplication>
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

template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace tolka::test
