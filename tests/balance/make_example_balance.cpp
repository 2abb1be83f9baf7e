// Writes the example balance's workbook from its CSV file: the same header and lines on one
// sheet, accounts and amounts as numbers, UFs and labels as texts.
//   make_example_balance docs/exemple-balance/balance-2024.csv docs/exemple-balance/balance-2024.xlsx

#include "balance/balance_file.h"
#include "core/xlsx_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Exits with 0 when the workbook is written, 1 for a wrong number of arguments and 3 when a file
// can't be read or written.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "Usage : make_example_balance BALANCE.csv BALANCE.xlsx" << Qt::endl;
        return 1;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        err << in.errorString() << Qt::endl;
        return 3;
    }
    // The split relies on the decoded text ending its lines with CR LF. Fields are cut at each
    // semicolon with no handling of quotes, so a label must not contain one.
    const QStringList lines = tolka::decode_file_text(in.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    tolka::XlsxWriter w(QString::fromLocal8Bit(argv[2]));
    w.add_sheet(QStringLiteral("Balance"));
    for (int row = 0; row < lines.size(); ++row) {
        const QStringList fields = lines[row].split(QLatin1Char(';'));
        for (int column = 0; column < fields.size(); ++column) {
            const QString& field = fields[column];
            // Row 0 is the header and stays text. Below it, column 0 and the columns from 3 on are
            // numbers, while columns 1 and 2 stay text.
            const bool number = row > 0 && (column == 0 || column >= 3);
            if (field.isEmpty())
                continue;
            // Amounts are parsed as whole cents and then divided: -1234.56 becomes -123456, then
            // -1234.56. An account takes the same path, 602 giving 60200 and then 602, and the
            // General format shows it without decimals.
            if (number)
                w.write_number(row, column, double(tolka::parse_cents(field).value_or(0)) / 100.0,
                               column == 0 ? tolka::XlsxWriter::NumberFormat::General
                                           : tolka::XlsxWriter::NumberFormat::TwoDecimals,
                               false);
            else
                w.write_text(row, column, field, row == 0);
        }
    }
    if (const std::optional<QString> problem = w.finish()) {
        err << *problem << Qt::endl;
        return 3;
    }
    return 0;
}
