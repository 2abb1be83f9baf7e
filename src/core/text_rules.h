#pragma once

#include <QString>

namespace tolka {

// Control characters (TAB, CR, LF, NUL, DEL and the other C0 and C1 codes) have no place in a
// label: they would cut a CSV line, a tab-separated listing or a terminal line.
bool has_control_characters(const QString& text);
// The text with each control character replaced by a space, as files and listings show it.
QString without_control_characters(const QString& text);

// A sub-section's label is at most this many characters (a letter outside the basic plane
// being one): it heads a column of every table and names a line of the charges window.
constexpr qsizetype k_label_max_characters = 255;
bool label_length_valid(const QString& label);

// The FINESS rule: it names every generated file, so it is exactly 9 characters (counted as
// characters, a letter outside the basic plane being one), each a letter, a digit or a space.
qsizetype character_count(const QString& text);
bool finess_length_valid(const QString& finess);
// The first `characters` characters of the text (all of it when shorter), never half of a
// letter outside the basic plane.
QString left_characters(const QString& text, qsizetype characters);
bool finess_characters_valid(const QString& finess);
inline bool finess_valid(const QString& finess)
{
    return finess_length_valid(finess) && finess_characters_valid(finess);
}

} // namespace tolka
