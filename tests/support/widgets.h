#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tolka::test {

// The child widget of `window` named `name`; the test stops when it is missing.
template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

template <typename T>
T* child(QWidget& window, const char* name)
{
    return child<T>(&window, name);
}

// Runs `act` on the modal window of type T as soon as it is shown.
template <typename T>
void when_modal_shown(std::function<void(T*)> act)
{
    QTimer::singleShot(10, [act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
            act(dialog);
        else
            when_modal_shown<T>(act);
    });
}

} // namespace tolka::test
