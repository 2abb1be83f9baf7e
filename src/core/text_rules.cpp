/*
 * Measures, cleans and cuts text by whole characters, although QString stores UTF-16 units and a
 * letter outside the basic plane takes two of them. The FINESS and label checks only answer yes or
 * no and leave the reporting to the caller.
 */
#include "core/text_rules.h"

#include <QList>

namespace tolka {

namespace {

bool is_control(char32_t c)
{
    return QChar::category(c) == QChar::Other_Control;
}

} // namespace

bool has_control_characters(const QString& text)
{
    // Going unit by unit is enough: every control code lies in the basic plane, and a surrogate
    // half has a category of its own.
    for (QChar c : text)
        if (is_control(c.unicode()))
            return true;
    return false;
}

QString without_control_characters(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (is_control(c.unicode()))
            c = QLatin1Char(' ');
    return out;
}

qsizetype character_count(const QString& text)
{
    // Starts from the unit count and takes one off per surrogate pair: "A" and a letter outside
    // the plane are 3 units, hence 2 characters. A lone half counts as one.
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
            --n;
    return n;
}

QString left_characters(const QString& text, qsizetype characters)
{
    qsizetype units = 0;
    for (qsizetype kept = 0; kept < characters && units < text.size(); ++kept)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate() ? 2 : 1;
    return text.left(units);
}

bool label_length_valid(const QString& label)
{
    return character_count(label) <= k_label_max_characters;
}

bool finess_length_valid(const QString& finess)
{
    return character_count(finess) == 9;
}

bool finess_characters_valid(const QString& finess)
{
    // Decoded to whole code points first, since the halves of a surrogate pair would not pass as
    // letters. An empty text passes here and is refused by the length check.
    for (char32_t c : finess.toUcs4())
        if (c != U' ' && !QChar::isLetter(c) && !QChar::isDigit(c))
            return false;
    return true;
}

} // namespace tolka
