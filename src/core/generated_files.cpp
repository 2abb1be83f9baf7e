/*
 * Builds the text and HTML files a run produces, then opens them for the user. A page starts as a
 * list of lines, headed by entete, whose cell texts go through html_escape; write_text_file turns
 * the list into Windows-1252 bytes and hands them over to be written in one piece. The two
 * encoding functions share one table for bytes 0x80 to 0x9F, read in opposite directions.
 */
#include "core/generated_files.h"

#include "core/staged_file.h"
#include "core/text_rules.h"
#include "core/user_interface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolka {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page defines no character.
constexpr char16_t k_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char encode_one(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The index in the table gives the byte: U+2019 sits at index 18, so it is written as 0x80 +
    // 18 = 0x92.
    for (int i = 0; i < 32; ++i)
        if (k_high[i] != 0 && k_high[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QByteArray encode_windows1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Going through UCS-4 joins surrogate pairs, so a character beyond U+FFFF gives a single "?"
    // and not two.
    for (char32_t c : text.toUcs4())
        out.append(encode_one(c));
    return out;
}

QString decode_windows1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        // Every byte but those of 0x80 to 0x9F stands for the Latin-1 character of its value.
        const auto u = static_cast<char16_t>(static_cast<unsigned char>(b));
        // A byte the code page leaves undefined keeps its value: 0x81 becomes U+0081, which
        // encode_one would write back as "?".
        if (u >= 0x80 && u < 0xA0)
            out.append(k_high[u - 0x80] ? QChar(k_high[u - 0x80]) : QChar(u));
        else
            out.append(QChar(u));
    }
    return out;
}

bool write_text_file(UserInterface& ui, const QString& path, const QStringList& lines)
{
    QByteArray content;
    for (const QString& line : lines) {
        content += encode_windows1252(line);
        content += "\r\n";
    }
    return write_generated_file(ui, path, content);
}

QString html_escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each character is examined once, so the "&" of an entity just added is not escaped again.
    for (QChar c : without_control_characters(text)) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

void entete(QStringList& lines, const QString& title, const QString& subtitle)
{
    // The charset declared here must stay the one write_text_file encodes in, or accented letters
    // would show wrongly.
    lines << QStringLiteral("<html> <head><meta charset=\"windows-1252\"><title>") + html_escape(title)
                 + QStringLiteral("</title>");
    lines << QStringLiteral("<h1>") + html_escape(subtitle) + QStringLiteral("</h1>");
    lines << QStringLiteral("<h2>") + html_escape(title) + QStringLiteral("</h2><p>");
    // The table is left open: the caller adds the rows and the closing tags.
    lines << QStringLiteral("<body><table border=\"1\" cellpadding=\"4\">");
}

bool remove_stale_file(const QString& path)
{
    // QFile::remove also fails when there is no file, which counts as success here.
    return QFile::remove(path) || !QFileInfo::exists(path);
}

bool open_generated_file(UserInterface& ui, const QString& path)
{
    OpenFailure failure;
    // Tested first, so that a missing file gets its own number and no line saying where it is
    // saved.
    if (!QFileInfo::exists(path)) {
        failure = {ShellFileNotFound, QStringLiteral("Le fichier %1 est introuvable.").arg(QDir::toNativeSeparators(path))};
    } else if (ui.open_document(path, &failure)) {
        return true;
    } else {
        if (failure.description.isEmpty())
            failure.description = QStringLiteral("Aucun programme n'est associé à ce type de fichier.");
        // The file is there: the user can open it himself.
        failure.description += QStringLiteral("\nLe fichier est enregistré dans : ")
                               + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    }
    // The description goes on its own line: a message box breaks lines at LF, not at a lone CR.
    ui.message(QStringLiteral("Erreur n°%1\n%2").arg(failure.code).arg(failure.description), Icon::Exclamation,
               QStringLiteral("Information"));
    return false;
}

} // namespace tolka
