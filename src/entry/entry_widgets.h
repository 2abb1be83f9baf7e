#pragma once

#include "entry/entry_routines.h"

#include <QLineEdit>
#include <QList>
#include <QObject>

#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tolka {

class UserInterface;

// A push button of an entry window: Enter never presses it (Enter moves on).
QPushButton* entry_button(const char* name, const QString& text, QWidget* parent);
// The confirm and leave buttons of a window, right-aligned.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons);
// Keeps a window wide enough for its title bar to show the whole title (a bold title beside
// the window's icon and buttons), through its title line "lblTitre"; call once it is laid out.
void fit_title(QWidget* window);
// A label with an objectName.
QLabel* named_label(const char* name, const QString& text, QWidget* parent);

// A numeric entry box. It holds the text typed or set (its value text) and, while it does
// not have the focus, shows that value in its display format; with the focus it shows the
// value text to edit. A text that is not a number is shown as it is.
class AmountField : public QLineEdit {
    Q_OBJECT
public:
    // "##,##0.00", and "##,###" with the decimals a value has
    enum class Format { Amount, Whole };

    AmountField(const QString& object_name, const QString& display_name, QWidget* parent, Format format = Format::Amount);

    QString value_text() const;
    void set_value_text(const QString& text);

Q_SIGNALS:
    // The user moved the focus to another field (Tab, Enter, a click, a shortcut).
    void left();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString display(const QString& text) const;

    Format m_format;
    QString m_value;
};

// A count box (no display format). Like an amount box, it selects its text whenever it gets
// the focus other than by a click.
class CountField : public QLineEdit {
    Q_OBJECT
public:
    CountField(const QString& object_name, const QString& display_name, QWidget* parent);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// The display name a numeric field carries for the check message ("1": never checked).
void set_display_name(QLineEdit* field, const QString& name);
QString display_name(const QLineEdit* field);
// The text the checks and computations read: an amount box's value text, a plain box's text.
QString field_text(const QLineEdit* field);
void set_field_text(QLineEdit* field, const QString& text);

// The numeric check of one field; on failure the message is shown and the focus goes back
// to the field.
bool check_field(UserInterface& ui, QLineEdit* field);

// The boxes of a window bound to the texts of its record.
template <typename Fields, typename Box>
using Bindings = QList<QPair<QString Fields::*, Box*>>;

template <typename Fields, typename Box>
Fields read_bound(const Bindings<Fields, Box>& bindings)
{
    Fields fields;
    for (const auto& [member, box] : bindings)
        fields.*member = field_text(box);
    return fields;
}

template <typename Fields, typename Box>
void show_bound(const Bindings<Fields, Box>& bindings, const Fields& fields)
{
    for (const auto& [member, box] : bindings)
        set_field_text(box, fields.*member);
}

template <typename Fields, typename Box>
Box* bound_box(const Bindings<Fields, Box>& bindings, QString Fields::*member)
{
    for (const auto& [m, box] : bindings)
        if (m == member)
            return box;
    return nullptr;
}

// The pre-save check: every box in the window's check order; stops at the first failure,
// whose box gets the focus back.
template <typename Fields, typename Box>
bool check_in_order(UserInterface& ui, const QList<CheckedField<Fields>>& order, const Bindings<Fields, Box>& bindings)
{
    for (const auto& checked : order)
        if (!check_field(ui, bound_box(bindings, checked.member)))
            return false;
    return true;
}

// Keyboard convention of the entry windows: Enter moves to the next field and is not typed,
// "." types the given decimal separator. Watches every widget below the window; call again
// after adding widgets.
class EntryKeys : public QObject {
    Q_OBJECT
public:
    EntryKeys(QWidget* window, QChar decimal_separator);
    void attach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QChar m_separator;
};

} // namespace tolka
