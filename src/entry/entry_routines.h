#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace tolka {

class UserInterface;

// The display name that marks a computed or carrier field: it is never checked.
inline QString display_only_name()
{
    return QStringLiteral("1");
}

// True when a field with this display name and text may be saved: display-only fields
// always, other fields when their text is a number in the user's locale.
bool passes_numeric_check(const QString& display_name, const QString& text);
QString non_numeric_message(const QString& display_name);

// The numeric check of a field (amount or count box): on failure shows
// "Champ <name> non numérique. Veuillez corriger." (no icon) and returns false. Putting
// the focus back on the field is left to the window.
bool controle_num(UserInterface& ui, const QString& display_name, const QString& text);

// The fields of one record, as a struct of texts, and the order in which its confirm button
// checks them: each entry names a member and the field's display name.
template <typename Fields>
struct CheckedField {
    QString Fields::*member;
    QString display_name;
};

// A stored number as its field shows it to edit (plain text); an empty column stays empty.
QString field_text_of(const QVariant& stored);
// A stored amount as a checked field takes it: an empty column as 0, a text (written by another
// program) as the number it holds, whatever its decimal mark. Nothing for a text that holds none.
std::optional<QString> stored_amount_field(const QVariant& stored);
// The number a checked field's text stands for, as it is written (0 for a text that is not one).
double field_number(const QString& text);

// Two texts of one field hold the same value: equal numbers, or equal texts otherwise.
bool same_value(const QString& a, const QString& b);

// The two records hold the same values in the listed fields.
template <typename Fields>
bool same_values(const Fields& a, const Fields& b, const QList<CheckedField<Fields>>& fields)
{
    for (const auto& f : fields)
        if (!same_value(a.*(f.member), b.*(f.member)))
            return false;
    return true;
}

// Whole numbers of the entry windows: a field's text rounded to a signed 32-bit integer
// (halves to the even neighbour), and 32-bit sums. The first value or sum that leaves the
// range is remembered, and report() then shows "Montant trop élevé : <name>." instead of
// letting it overflow; a text that is not a number is remembered too (report() is silent).
class WholeReader {
public:
    qint32 read(const QString& text, const QString& name);
    qint32 sum(std::initializer_list<qint32> terms, const QString& name);

    bool ok() const { return !m_not_numeric && m_too_large.isNull(); }
    bool too_large() const { return !m_too_large.isNull(); }
    const QString& too_large_name() const { return m_too_large; }
    // Shows the message when a value was too large; returns ok().
    bool report(UserInterface& ui) const;

private:
    bool m_not_numeric = false;
    QString m_too_large;
};

QString too_large_message(const QString& name);

// One entry of the charges window's sub-section list: the text shown and the sub-section it
// stands for, so that two sub-sections with the same label are never confused.
struct SubsectionEntry {
    int numSSI = -1;
    QString text;
};

// The sub-section number of the selected entry, or -1 when nothing is selected.
int get_numSSI(const QList<SubsectionEntry>& entries, int index);

} // namespace tolka
