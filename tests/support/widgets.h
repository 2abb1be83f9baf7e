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

// A button's or a menu item's text as shown, without the "&" that marks its Alt+letter.
inline QString without_mnemonic(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

// The child of `window` of type T (a button) whose text, its Alt+letter aside, is `text`; the
// test stops when there is none. For the widgets that have no name of their own.
template <typename T>
T* child_showing(QWidget* window, const QString& text)
{
    for (T* found : window->findChildren<T*>())
        if (without_mnemonic(found->text()) == text)
            return found;
    qFatal("no child showing %s", qPrintable(text));
    return nullptr;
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
