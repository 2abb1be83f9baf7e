#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolka {

class UserInterface;

// Text in Windows-1252; a character it cannot hold becomes "?".
QByteArray encode_windows1252(const QString& text);
QString decode_windows1252(const QByteArray& bytes);

// Writes the lines, each ended by CR LF, in Windows-1252, through write_generated_file
// (core/staged_file.h): the file at `path` is replaced only once the new one is complete, and
// a failure is reported with "Erreur n°" naming the file; returns false then.
bool write_text_file(UserInterface& ui, const QString& path, const QStringList& lines);

// & < > " written as entities, so that any text shows as typed in a page; a control character
// (a label written by another tool) becomes a space.
QString html_escape(const QString& text);

// One CSV field followed by ";", each control character replaced by a space, so that a field
// never cuts its line. A text holding ";" or a double quote is quoted, with inner double quotes
// doubled; any other text is written unchanged.
QString csv_field(const QString& text);
QString csv_line(const QStringList& fields);

// The four head lines of a generated page; the table rows follow.
void entete(QStringList& lines, const QString& title, const QString& subtitle);

// Opens a generated page with the desktop's default program; a failure is reported with
// "Erreur n°" and its number (the opener's, see core/desktop_open.h), titled "Information".
bool ouverture_htm(UserInterface& ui, const QString& path);

} // namespace tolka
