#include "app/mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

namespace tolka {

namespace {

// A letter or digit Alt can type on every keyboard: ASCII only.
bool typeable(QChar c)
{
    return c.isLetterOrNumber() && c.unicode() < 128;
}

// The text with "&" put before its character at `at`.
QString marked(const QString& text, qsizetype at)
{
    return text.left(at) + QLatin1Char('&') + text.mid(at);
}

// The position of the character that takes the mnemonic, or -1: word starts first.
qsizetype free_position(const QString& text, const QSet<QChar>& used)
{
    for (const bool word_start : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!typeable(c) || used.contains(c.toLower()) || c == QLatin1Char('&'))
                continue;
            if (word_start && i > 0 && text.at(i - 1).isLetterOrNumber())
                continue;
            return i;
        }
    }
    return -1;
}

class MnemonicGiver : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && !qobject_cast<QMessageBox*>(widget) && !qobject_cast<QFileDialog*>(widget))
                give_mnemonics(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QChar mnemonic_of(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text.at(i + 1).toLower();
    }
    return {};
}

void give_mnemonics(QWidget* window)
{
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    QSet<QChar> used;
    const auto take = [&used](const QString& text) {
        if (const QChar m = mnemonic_of(text); !m.isNull())
            used.insert(m);
    };
    for (const QAbstractButton* b : buttons)
        take(b->text());
    // A label's letter moves the focus to its buddy, a group box's into it: a button given the
    // same letter would make Alt alternate between them instead of pressing the button.
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() && l->window() == window)
            take(l->text());
    for (const QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->window() == window)
            take(g->title());
    for (QAbstractButton* b : buttons) {
        // Buttons of a window of their own inside this one (none today) keep theirs.
        if (b->window() != window || b->text().isEmpty() || !mnemonic_of(b->text()).isNull())
            continue;
        const qsizetype at = free_position(b->text(), used);
        if (at < 0)
            continue;
        used.insert(b->text().at(at).toLower());
        b->setText(marked(b->text(), at));
    }
}

void give_mnemonics_to_every_window()
{
    static QPointer<MnemonicGiver> giver;
    if (giver || !qApp)
        return;
    giver = new MnemonicGiver(qApp);
    qApp->installEventFilter(giver);
}

} // namespace tolka
