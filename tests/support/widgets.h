#pragma once

#include <QString>
#include <QWidget>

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

} // namespace tolka::test
