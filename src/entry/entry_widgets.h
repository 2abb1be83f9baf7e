#pragma once

#include <QLineEdit>
#include <QList>
#include <QObject>

namespace tolka {

class UserInterface;

// A numeric entry box. It holds the text typed or set (its value text) and, while it does
// not have the focus, shows that value in its display format; with the focus it shows the
// value text to edit. A text that is not a number is shown as it is.
class AmountField : public QLineEdit {
    Q_OBJECT
public:
    enum class Format { Amount, Whole };  // "##,##0.00" and "##,###"

    AmountField(const QString& object_name, const QString& display_name, QWidget* parent,
                Format format = Format::Amount);

    QString value_text() const;
    void set_value_text(const QString& text);

Q_SIGNALS:
    // The user moved the focus to another field of the window (not to another window).
    void left();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString display(const QString& text) const;

    Format m_format;
    QString m_value;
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
