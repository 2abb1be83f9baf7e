#include "core/csv_writer.h"

#include "core/generated_files.h"
#include "core/text_rules.h"

namespace tolka {

QString csv_field(const QString& text, CsvValue value)
{
    Q_UNUSED(value);
    QString inner = without_control_characters(text);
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

QStringList csv_lines(const ShownTable& table)
{
    QStringList lines;
    for (const ShownBlock& block : table.blocks) {
        if (!block.csv_heading.isEmpty())
            lines << block.csv_heading;
        for (const ShownRow& row : block.rows) {
            QString line;
            for (const ShownCell& cell : row)
                line += csv_field(cell);
            lines << line;
        }
    }
    return lines;
}

bool write_csv_file(UserInterface& ui, const QString& path, const ShownTable& table)
{
    return write_text_file(ui, path, csv_lines(table));
}

} // namespace tolka
