#include "entry/entry_widgets.h"

#include "core/numbers.h"
#include "entry/entry_routines.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace tolka {

namespace {

const char* const k_display_name = "displayName";

// A field reached other than by a click (Tab and Enter, a window opening, a message closing,
// a record loaded while it has the focus) has its text selected, so that typing replaces the
// value. A click places the cursor; a context menu closing keeps what was selected.
void select_on_entry(QLineEdit* box, const QFocusEvent* event)
{
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        box->selectAll();
}

} // namespace

QPushButton* entry_button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

void fit_title(QWidget* window)
{
    QFont bold = window->font();
    bold.setBold(true);
    const int room = QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 12 * QFontMetrics(bold).height();
    // Held by the title line, so that the window's layout keeps the minimum size it computes.
    auto* line = window->findChild<QLabel*>(QStringLiteral("lblTitre"));
    const QMargins margins = window->layout() ? window->layout()->contentsMargins() : QMargins();
    if (line)
        line->setMinimumWidth(std::max(line->minimumWidth(), room - margins.left() - margins.right()));
}

QLabel* named_label(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Titles carry the user's own names: shown as typed, never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

AmountField::AmountField(const QString& object_name, const QString& display_name, QWidget* parent, Format format)
    : QLineEdit(parent), m_format(format)
{
    setObjectName(object_name);
    set_display_name(this, display_name);
    setAlignment(Qt::AlignRight);
    // Wide enough for the largest amount a field holds, whatever its layout gives it.
    const QString widest = display(QStringLiteral("-2147483648"));
    setMinimumWidth(fontMetrics().horizontalAdvance(widest) + 2 * fontMetrics().averageCharWidth() + 8);
}

QString AmountField::value_text() const
{
    return hasFocus() ? text() : m_value;
}

void AmountField::set_value_text(const QString& text)
{
    m_value = text;
    if (!hasFocus()) {
        setText(display(text));
    } else if (this->text() != text) {
        // A new value in the field being edited is selected, as when the field is reached;
        // setting the same text again would drop what the user selected.
        setText(text);
        selectAll();
    }
}

QString AmountField::display(const QString& text) const
{
    const std::optional<double> value = parse_number(text);
    if (!value)
        return text;
    if (m_format == Format::Whole) {
        // Grouped, with the decimals the value has (2000,5 is not shown as 2 001), so that the
        // lines shown add up to the total checked.
        const QLocale locale;
        const QString plain = plain_text(*value, locale);
        const qsizetype point = plain.indexOf(locale.decimalPoint());
        const int decimals = point < 0 ? 0 : static_cast<int>(plain.size() - point - locale.decimalPoint().size());
        return format_grouped(*value, decimals, locale.groupSeparator(), -1, locale.decimalPoint().at(0));
    }
    return format_amount(*value);
}

void AmountField::focusInEvent(QFocusEvent* event)
{
    if (text() != m_value)
        setText(m_value);
    QLineEdit::focusInEvent(event);
    select_on_entry(this, event);
}

CountField::CountField(const QString& object_name, const QString& display_name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(object_name);
    set_display_name(this, display_name);
}

void CountField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    select_on_entry(this, event);
}

void AmountField::focusOutEvent(QFocusEvent* event)
{
    m_value = text();
    // A context menu takes the focus for a moment and acts on the text being edited, its
    // selection and its cursor: keep them.
    if (event->reason() == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    setText(display(m_value));
    QLineEdit::focusOutEvent(event);
    // Only the user's own moves count: the focus given back by a failed check must not set
    // off the check of the field it leaves (two wrong fields would pass the focus forever).
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason: Q_EMIT left(); break;
    default: break;
    }
}

void set_display_name(QLineEdit* field, const QString& name)
{
    field->setProperty(k_display_name, name);
}

QString display_name(const QLineEdit* field)
{
    return field->property(k_display_name).toString();
}

QString field_text(const QLineEdit* field)
{
    if (const auto* amount = qobject_cast<const AmountField*>(field))
        return amount->value_text();
    return field->text();
}

void set_field_text(QLineEdit* field, const QString& text)
{
    if (auto* amount = qobject_cast<AmountField*>(field)) {
        amount->set_value_text(text);
    } else if (field->text() != text) {
        field->setText(text);
        if (field->hasFocus())
            field->selectAll();
    }
}

bool check_field(UserInterface& ui, QLineEdit* field)
{
    if (controle_num(ui, display_name(field), field_text(field)))
        return true;
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

EntryKeys::EntryKeys(QWidget* window, QChar decimal_separator)
    : QObject(window), m_window(window), m_separator(decimal_separator)
{
    attach();
}

void EntryKeys::attach()
{
    // Popups (a list's drop-down) keep their own keys: Enter there picks an entry.
    const QList<QWidget*> widgets = m_window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        w->removeEventFilter(this);
        if (w->window() == m_window)
            w->installEventFilter(this);
    }
}

bool EntryKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
    if (key->text() == QLatin1String(".") && m_separator != QLatin1Char('.')) {
        QKeyEvent typed(QEvent::KeyPress, m_separator.unicode(), Qt::NoModifier, QString(m_separator));
        QCoreApplication::sendEvent(widget, &typed);
        return true;
    }
    return false;
}

} // namespace tolka
