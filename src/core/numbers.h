#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace tolka {

// Every number the system reads or writes goes through these functions and the user's
// locale (QLocale()); never through printf, strtod or streams.

// A number typed or shown with the locale's rules: optional sign, digits with the locale's
// group separators (for a space-like separator any of U+0020, U+00A0, U+202F), one decimal
// separator. Empty and alphabetic texts are not numbers.
std::optional<double> parse_number(const QString& text, const QLocale& locale = QLocale());
inline bool is_number(const QString& text)
{
    return parse_number(text).has_value();
}

// parse_number for many texts under one locale: the locale's signs are looked up once, and a
// text in the plain form (digits, a leading "-", one decimal separator) is read directly.
class NumberReader {
public:
    explicit NumberReader(const QLocale& locale = QLocale());
    std::optional<double> read(const QString& text) const;

private:
    QLocale m_locale;
    QChar m_decimal; // the decimal separator when it is one character, else a null QChar
    QString m_group;
    QString m_negative;
};

// A number as a table cell stores it: the plain text below, written under whatever locale
// generated the table. It holds no grouping, so its one "," or "." (or an Arabic locale's
// mark) is the decimal mark:
// digits, an optional leading "-", at most one mark followed by digits, an optional exponent
// ("E+20", "E-07"). Every reader of stored cells goes through these, so that a table
// generated under one locale is shown the same under another. Anything else is a label.
std::optional<double> read_stored_number(QStringView text);
// The stored number's text with `locale`'s decimal mark instead of its own (the same digits);
// other texts unchanged.
QString stored_number_in_locale(const QString& text, const QLocale& locale = QLocale());

// Plain text of a number: no grouping, a leading "-" for negatives, no decimal part for
// whole values, at most 15 significant digits, the locale's separator, never "-0".
QString plain_text(double value, const QLocale& locale = QLocale());
// plain_text for many numbers under one locale, its separator looked up once, with the number
// that parse_number reads back from each text.
class PlainNumbers {
public:
    explicit PlainNumbers(const QLocale& locale = QLocale());
    QString text(double value) const;
    // The text of `value`; `*read_back` receives the number the text stands for (0 for a text
    // that is not a number).
    QString text(double value, double* read_back) const;
    // The same text in ASCII, written into `buffer` (k_ascii_size bytes) for the texts that need
    // no locale to write: their length, `*read_back` set as by text(). 0 for the others (a text
    // with an exponent, a value halfway between two texts of 15 digits, a separator that is not
    // one ASCII character), which only text() writes.
    static constexpr int k_ascii_size = 32;
    int ascii_text(double value, char* buffer, double* read_back) const;

private:
    QLocale m_locale;
    QString m_decimal;
    char m_ascii_decimal = '\0';
};
// The same for a single-precision value, with at most 7 significant digits.
QString plain_text_single(float value, const QLocale& locale = QLocale());

// Whole number of an amount: nearest signed 32-bit integer, halves to the even neighbour.
// Empty when the value lies outside the 32-bit range (or is not finite).
std::optional<qint32> whole(double value);

// The value rounded to `decimals` places, halves away from zero, taken on its decimal form of
// 15 significant digits (so 1,005 rounds to 1,01 as the user reads it).
double round_half_away(double value, int decimals);

// Grouped decimal text: rounded as round_half_away, integer digits grouped by three from the
// right with `group` (at most `max_groups` separators; a negative value means no limit), then
// the decimal separator and `decimals` digits. A leading "-" for negatives, never "-0".
QString format_grouped(double value, int decimals, const QString& group, int max_groups, QChar decimal_point);

// "### ### ##0": whole number, every three digits grouped with a space, no leading spaces.
QString format_whole_spaced(double value);
// "### ##0.00": two decimals, the locale's separator, every three digits grouped with a space.
QString format_two_decimals_spaced(double value, const QLocale& locale = QLocale());
// "##,##0.00": two decimals with the locale's own grouping, as amount fields show them.
QString format_amount(double value, const QLocale& locale = QLocale());

} // namespace tolka
