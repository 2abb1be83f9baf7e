/*
 * Turns the blocks of a table into semicolon-separated lines and writes them to a file. Tables
 * held in memory are first wrapped as streamed ones, so both kinds take the same path through
 * csv_lines_noting. While it builds the lines, that function can also collect the texts that
 * Windows-1252 cannot hold, which write_csv_file reports once the file is written.
 */
#include "core/csv_writer.h"

#include "core/generated_files.h"
#include "core/text_rules.h"
#include "core/user_interface.h"

#include <QDir>

namespace tolka {

namespace {

// Whether a spreadsheet opening the file could take the text for a formula: it begins with
// "=", "+", "-", "@", a tab or a carriage return, and holds more than that character (a lone
// "-", a placeholder of the tables, is no formula).
bool formula_like(const QString& text)
{
    if (text.size() < 2)
        return false;
    switch (text.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r': return true;
    default: return false;
    }
}

} // namespace

QString csv_field(const QString& text, CsvValue value)
{
    QString inner = without_control_characters(text);
    // The original text is tested, because a leading tab or carriage return is already a space in
    // `inner`. The apostrophe goes in before the quoting, to end up inside the quotes: =A1;B
    // becomes "'=A1;B"; while a lone - stays -; as it is.
    if (value == CsvValue::Text && formula_like(text))
        inner.prepend(QLatin1Char('\''));
    if (!inner.contains(QLatin1Char(';')) && !inner.contains(QLatin1Char('"')))
        return inner + QLatin1Char(';');
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QStringLiteral("\";");
}

QString csv_field(const ShownCell& cell)
{
    if (cell.covered)
        return QStringLiteral(";");
    return csv_field(cell.text, cell.is_number() ? CsvValue::Number : CsvValue::Text);
}

namespace {

// Whether Windows-1252 holds every character of the text.
bool windows1252_holds(const QString& text)
{
    // A character that does not survive encoding and decoding is missing from the code page. Those
    // below 0x80 are the same in both and skip the round trip.
    for (QChar c : text)
        if (c.unicode() >= 0x80 && decode_windows1252(encode_windows1252(QString(c))) != QString(c))
            return false;
    return true;
}

// The lines, and in `outside` (when given) each text that Windows-1252 cannot hold whole, once.
QStringList csv_lines_noting(const StreamedTable& table, QStringList* outside)
{
    QStringList lines;
    const auto note = [outside](const QString& text) {
        if (outside && !windows1252_holds(text) && !outside->contains(text))
            *outside << text;
    };
    for (const StreamedBlock& block : table.blocks) {
        if (!block.csv_heading.isEmpty()) {
            // The heading is added as it stands, without csv_field, so it must already be in CSV
            // form.
            lines << block.csv_heading;
            note(block.csv_heading);
        }
        block.rows([&](const ShownRow& row) {
            QString line;
            for (const ShownCell& cell : row) {
                line += csv_field(cell);
                // Only what reaches the file as text is noted; the text of a covered cell is never
                // written.
                if (!cell.covered && !cell.is_number())
                    note(cell.text);
            }
            lines << line;
        });
    }
    return lines;
}

} // namespace

QStringList csv_lines(const StreamedTable& table)
{
    return csv_lines_noting(table, nullptr);
}

QString outside_windows1252_message(const QString& path, const QStringList& labels)
{
    constexpr qsizetype k_listed = 20;
    QString text = QStringLiteral("Le fichier %1 est écrit en Windows-1252, qui n'a pas tous les caractères de ces "
                                  "libellés : chaque caractère qui lui manque y est écrit « ? ».")
                       .arg(QDir::toNativeSeparators(path));
    // With 23 labels, 20 are listed and the last line counts the other 3.
    for (qsizetype i = 0; i < labels.size() && i < k_listed; ++i)
        text += QStringLiteral("\n- ") + without_control_characters(labels.at(i));
    if (labels.size() > k_listed)
        text += QStringLiteral("\n(et %1 autres)").arg(labels.size() - k_listed);
    return text;
}

QStringList csv_lines(const ShownTable& table)
{
    return csv_lines(streamed(table));
}

bool write_csv_file(UserInterface& ui, const QString& path, const StreamedTable& table)
{
    QStringList outside;
    // The lines are complete before write_text_file is entered, so a DbError thrown while reading
    // rows leaves this function before any writing starts.
    if (!write_text_file(ui, path, csv_lines_noting(table, &outside)))
        return false;
    if (!outside.isEmpty())
        ui.warning(outside_windows1252_message(path, outside));
    return true;
}

bool write_csv_file(UserInterface& ui, const QString& path, const ShownTable& table)
{
    return write_csv_file(ui, path, streamed(table));
}

} // namespace tolka
