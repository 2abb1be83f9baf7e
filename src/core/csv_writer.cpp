#include "core/csv_writer.h"

#include "core/generated_files.h"
#include "core/text_rules.h"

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

QStringList csv_lines(const StreamedTable& table)
{
    QStringList lines;
    for (const StreamedBlock& block : table.blocks) {
        if (!block.csv_heading.isEmpty())
            lines << block.csv_heading;
        block.rows([&lines](const ShownRow& row) {
            QString line;
            for (const ShownCell& cell : row)
                line += csv_field(cell);
            lines << line;
        });
    }
    return lines;
}

QStringList csv_lines(const ShownTable& table)
{
    return csv_lines(streamed(table));
}

bool write_csv_file(UserInterface& ui, const QString& path, const StreamedTable& table)
{
    return write_text_file(ui, path, csv_lines(table));
}

bool write_csv_file(UserInterface& ui, const QString& path, const ShownTable& table)
{
    return write_text_file(ui, path, csv_lines(table));
}

} // namespace tolka
