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

// A table that has nothing to show leaves no file, so that nothing shows the tables of an
// earlier run: removes the file of an earlier run at `path`. False when one is left there.
bool remove_stale_file(const QString& path);

// The four head lines of a generated page; the table rows follow.
void entete(QStringList& lines, const QString& title, const QString& subtitle);

// Opens a generated file (a page, a workbook, a PDF document) with the desktop's program for
// it; a failure is reported with "Erreur n°" and its number (the opener's, see
// core/desktop_open.h), titled "Information".
bool open_generated_file(UserInterface& ui, const QString& path);

// Opens a generated page in the browser: open_generated_file.
inline bool ouverture_htm(UserInterface& ui, const QString& path)
{
    return open_generated_file(ui, path);
}

} // namespace tolka
