#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace tolka {

// The letter that Alt types to press a button or open a menu: the character after the first
// single "&" of its text, in lower case; a null QChar when the text has none.
QChar mnemonic_of(const QString& text);

// Gives every button of the window (push, check and radio buttons, shown or hidden) that has
// no Alt+letter yet one unique within the window: the first letter of a word of its text that
// no other button, label with a buddy or group box uses, else any letter or digit of its text,
// else none.
void give_mnemonics(QWidget* window);

// Gives every window of the application its mnemonics as it is first shown (the message boxes
// and the platform's file dialogs have their own). Once per application; later calls do nothing.
void give_mnemonics_to_every_window();

} // namespace tolka
