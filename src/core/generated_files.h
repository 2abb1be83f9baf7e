#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tolka {

class UserInterface;

// Text in Windows-1252; a character it cannot hold becomes "?".
QByteArray encode_windows1252(const QString& text);
QString decode_windows1252(const QByteArray& bytes);

// Writes the lines, each ended by CR LF, in Windows-1252, to a temporary file in the same
// folder that replaces `path` only once complete: a failure never leaves a half-written file.
// A failure is reported with a critical message naming the file; returns false then.
bool write_text_file(UserInterface& ui, const QString& path, const QStringList& lines);

// & < > " written as entities, so that any text shows as typed in a page.
QString html_escape(const QString& text);

// One CSV field followed by ";". A text holding ";", a double quote, CR or LF is quoted, with
// inner double quotes doubled; any other text is written unchanged.
QString csv_field(const QString& text);
QString csv_line(const QStringList& fields);

// The four head lines of a generated page; the table rows follow.
void entete(QStringList& lines, const QString& title, const QString& subtitle);

// Opens a generated page with the desktop's default program; a failure is reported with
// "Erreur n°" and its code, titled "Information".
bool ouverture_htm(UserInterface& ui, const QString& path);

// Codes of ouverture_htm's message (those of the former shell, which the users know).
enum ShellOpenError { ShellFileNotFound = 2, ShellNoAssociation = 31 };

} // namespace tolka
