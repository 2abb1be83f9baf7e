/*
 * Shows messages and questions as Qt message boxes, translating the program's icons, buttons and
 * answers to and from Qt's. message() and ask() each build a box on the stack over the active
 * window and hand it to run(), which returns once the box is done with; ask() then reads the
 * clicked button from it. Opening documents and the busy cursor involve no box.
 */
#include "app/qt_ui.h"

#include "app/mnemonics.h"
#include "core/desktop_open.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tolka {

namespace {

QMessageBox::Icon box_icon(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Exclamation: return QMessageBox::Warning;
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtUi::QtUi()
{
    // Needs the QApplication to exist already: without one, this call installs nothing.
    give_mnemonics_to_every_window();
}

void QtUi::message(const QString& text, Icon icon, const QString& title)
{
    QMessageBox box(box_icon(icon), title, text, QMessageBox::Ok, QApplication::activeWindow());
    // Messages quote the user's labels: shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    run(box);
}

Answer QtUi::ask(const QString& text, Buttons buttons, Icon icon, const QString& title, Answer default_button)
{
    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case Buttons::Ok: standard = QMessageBox::Ok; break;
    case Buttons::OkCancel: standard = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: standard = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(box_icon(icon), title, text, standard, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // The interface is French whatever translations the platform ships.
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
        Answer answer;
    } captions[] = {{QMessageBox::Ok, "OK", Answer::Ok},
                    {QMessageBox::Cancel, "&Annuler", Answer::Cancel},
                    {QMessageBox::Yes, "&Oui", Answer::Yes},
                    {QMessageBox::No, "&Non", Answer::No}};
    for (const auto& c : captions) {
        auto* b = qobject_cast<QPushButton*>(box.button(c.button));
        // Null for a button the set lacks: YesNo skips the Ok and Cancel rows. A default_button
        // outside the set is therefore ignored, and Qt picks the default.
        if (!b)
            continue;
        b->setText(QString::fromLatin1(c.text));
        if (c.answer == default_button)
            box.setDefaultButton(b);
    }
    run(box);
    // A box closed without a button pressed answers Cancel.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

void QtUi::run(QMessageBox& box)
{
    // A handler set here replaces the blocking exec(); unless it clicks a button, ask() answers
    // Cancel.
    if (m_run_box)
        m_run_box(box);
    else
        box.exec();
}

bool QtUi::open_document(const QString& path, OpenFailure* failure)
{
    const std::optional<OpenFailure> problem = open_with_desktop(path);
    // Written only on failure, so the caller's value is untouched on success; the pointer may be
    // null.
    if (problem && failure)
        *failure = *problem;
    return !problem;
}

void QtUi::set_busy(bool busy)
{
    // Qt stacks override cursors: two calls with true need two with false before the normal cursor
    // returns.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace tolka
