/*
 * Checks how a balance file becomes account, UF and cent amounts, from single amount texts up to
 * whole CSV files and .xlsx workbooks. Most cases are table rows: a data method adds rows and its
 * twin runs once per row, comparing the parsed result, or the exact French problem text, with the
 * expected one. CSV cases hand bytes straight to read_balance_csv, while workbook cases write a
 * file into a temporary directory and go through read_balance. Entries are compared as ordered
 * lists, so the order in which the reader first meets each pair is part of what is checked.
 */
#include "balance/balance_file.h"
#include "balance/xlsx_sheet.h"
#include "core/xlsx_writer.h"
#include "support/files.h"
#include "support/workspace.h"

#include <QTemporaryDir>
#include <QTest>

using namespace tolka;

namespace {

// The balance as "account|UF|cents" texts, one per (account, UF) pair.
QStringList pairs(const BalanceData& data)
{
    // Entries hold indexes into accounts and ufs, not texts, so they are resolved here. The list
    // keeps the order of the entries, and the comparisons depend on it.
    QStringList list;
    for (const BalanceData::Entry& e : data.entries)
        list << data.accounts[e.account] + QLatin1Char('|') + data.ufs[e.uf] + QLatin1Char('|') + QString::number(e.cents);
    return list;
}

} // namespace

// Qt Test runs the private slots in declaration order and pairs each method with the one of the
// same name ending in _data. A new table-driven case therefore needs only a new row.
class TestBalanceFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data();
    void amounts();
    void csv_forms_data();
    void csv_forms();
    void bad_files_data();
    void bad_files();
    void workbook_equals_csv();
    void sheet_numbers_as_shown_data();
    void sheet_numbers_as_shown();
    void damaged_workbook_refused();
};

void TestBalanceFile::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents"); // the smallest value for a refused text
    // No row expects this value as a real amount, so it can stand for a refusal in a plain integer
    // column.
    const qint64 refused = std::numeric_limits<qint64>::min();
    QTest::newRow("decimal comma") << "1234,56" << qint64(123456);
    QTest::newRow("decimal point") << "1234.56" << qint64(123456);
    QTest::newRow("spaces between groups") << "1 234 567,8" << qint64(123456780);
    QTest::newRow("non-breaking space") << QString::fromUtf8("12\u00A0345,00") << qint64(1234500);
    QTest::newRow("narrow space") << QString::fromUtf8("12\u202F345") << qint64(1234500);
    QTest::newRow("leading minus") << "-12,5" << qint64(-1250);
    QTest::newRow("trailing minus") << "12,50-" << qint64(-1250);
    QTest::newRow("points group, comma decimal") << "1.234.567,89" << qint64(123456789);
    QTest::newRow("commas group, point decimal") << "1,234,567.89" << qint64(123456789);
    // A separator that appears more than once can only group digits, so this is 1234567 units, or
    // 123456700 cents. A single point, as in 1234.56 above, is the decimal mark.
    QTest::newRow("several points group") << "1.234.567" << qint64(123456700);
    // 0,125 is 12.5 cents and gives 13. The next row gives -13, not -12, so rounding goes away
    // from zero on both sides.
    QTest::newRow("third decimal rounds half away") << "0,125" << qint64(13);
    QTest::newRow("negative third decimal") << "-0,125" << qint64(-13);
    QTest::newRow("whole") << "  42  " << qint64(4200);
    QTest::newRow("empty") << "" << refused;
    QTest::newRow("letters") << "12a" << refused;
    QTest::newRow("two decimal commas") << "1,2,3.4,5" << refused;
    QTest::newRow("sign alone") << "-" << refused;
    QTest::newRow("too many digits") << "1234567890123456" << refused;
}

void TestBalanceFile::amounts()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    const std::optional<qint64> parsed = parse_cents(text);
    // A refused text must give no value at all. In the other branch the fallback -999999 equals no
    // expected amount, so a text wrongly refused fails the comparison and does not pass by chance.
    if (cents == std::numeric_limits<qint64>::min())
        QVERIFY(!parsed);
    else
        QCOMPARE(parsed.value_or(-999999), cents);
}

void TestBalanceFile::csv_forms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // Most rows below spell this same balance in different ways. Amounts are debit minus credit in
    // cents: a debit of 1234,56 gives 123456 and a credit of 50 gives -5000.
    const QStringList two = {"602|1101|123456", "641|U2|-5000"};
    // The literals are split after the accented letter because a hex escape takes as many hex
    // digits as follow it, and b and d are hex digits. Joined, the escape would swallow the next
    // letter of the word.
    QTest::newRow("semicolons, debit and credit") << QByteArray("compte;uf;d\xc3\xa9"
                                                                "bit;cr\xc3\xa9"
                                                                "dit\n602;1101;1234,56;\n641;U2;;50\n")
                                                  << two;
    QTest::newRow("tabs, amount, CR LF") << QByteArray("Compte\tUF\tMontant\r\n602\t1101\t1234.56\r\n641\tU2\t-50\r\n")
                                         << two;
    QTest::newRow("commas, quoted amounts with decimal comma")
        << QByteArray("compte,uf,solde\n602,1101,\"1 234,56\"\n641,U2,\"50,00-\"\n") << two;
    // Credit comes before debit here, so columns must be found by their header and not by
    // position: the 1234,56 in the last field is the debit of 602.
    QTest::newRow("other names, any order, accents and case ignored")
        << QByteArray("Libell\xc3\xa9;Unit\xc3\xa9 fonctionnelle;Num\xc3\xa9ro de compte;CREDIT;DEBIT\n"
                      "Achats;1101;602;;1234,56\nPersonnel;U2;641;50;\n")
        << two;
    QTest::newRow("UTF-8 with BOM, n\xc2\xb0 compte, code uf")
        << QByteArray("\xef\xbb\xbfN\xc2\xb0 compte;Code UF;Montant\n602;1101;1234,56\n641;U2;-50\n") << two;
    {
        const QString text = QString::fromUtf8(
            "Compte\tUF\tD\u00e9bit\tCr\u00e9dit\r\n602\t1101\t1 234,56\t\r\n641\tU2\t\t50\r\n");
        // The first two bytes are the little-endian byte order mark. QString::size counts 16-bit
        // units, hence the byte length of twice the size.
        QByteArray utf16("\xff\xfe");
        utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QTest::newRow("UTF-16 with BOM, tabs (a spreadsheet's Unicode text)") << utf16 << two;
    }
    // In Windows-1252 the accented letter is the single byte E9, which does not form valid UTF-8
    // before a plain letter. The unused side of each line is 0 here instead of empty, and must
    // give the same result.
    QTest::newRow("Windows-1252 header") << QByteArray("Compte;UF;D\xe9"
                                                       "bit;Cr\xe9"
                                                       "dit\n602;1101;1234,56;0\n641;U2;0;50\n")
                                         << two;
    // Both 60.2 and C 602 reduce to account 602, so 1000 and 234,56 add up to 123456 cents. The UF
    // is trimmed but keeps its spelling, hence u2 in the expected list.
    QTest::newRow("account with dots, letters and spaces; UF case and spaces")
        << QByteArray("compte;uf;montant\n60.2 ;1101;1000\nC 602;1101;234,56\n641;u2 ;-50\n")
        << QStringList{"602|1101|123456", "641|u2|-5000"};
    // U2 and u2 are one UF, shown with the spelling met first: -25 twice gives -5000 cents under
    // U2. A line holding only separators counts as blank.
    QTest::newRow("lines of one account and UF add up, blank lines skipped")
        << QByteArray("compte;uf;montant\n602;1101;1000\n\n;;\n602; 1101;234,56\n641;U2;-25\n641;u2;-25\n") << two;
    QTest::newRow("title lines before the header")
        << QByteArray("Balance analytique au 31/12/2024\n\nEtablissement : CH;;;\nCompte;UF;Montant\n602;1101;1234,56\n"
                      "641;U2;-50\n")
        << two;
    QTest::newRow("quoted field holding a separator and a line break")
        << QByteArray("compte;uf;libell\xc3\xa9;montant\n602;1101;\"a;b\nc\";1234,56\n641;U2;\"x\"\"y\";-50\n") << two;
}

void TestBalanceFile::csv_forms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const BalanceReadResult read = read_balance_csv(bytes);
    // The problem text is printed when no data came back, and the check also stops the test before
    // the dereference below.
    QVERIFY2(read.data, qPrintable(read.problem));
    QCOMPARE(pairs(*read.data), expected);
    qint64 total = 0;
    for (const BalanceData::Entry& e : read.data->entries)
        total += e.cents;
    QCOMPARE(read.data->total_cents, total);
}

void TestBalanceFile::bad_files_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray() << "le fichier est vide";
    QTest::newRow("blank lines only") << QByteArray("\n \n") << "le fichier est vide";
    QTest::newRow("header only") << QByteArray("compte;uf;montant\n") << "le fichier ne contient aucune ligne de balance";
    QTest::newRow("amount not a number") << QByteArray("compte;uf;montant\n602;1;12\n602;1;douze\n")
                                         << QString::fromUtf8("ligne 3 : le montant « douze » n'est pas un nombre");
    // A lone amount column may not be empty, whereas the debit and credit rows above accept an
    // empty field on one side.
    QTest::newRow("empty amount") << QByteArray("compte;uf;montant\n602;1;\n")
                                  << QString::fromUtf8("ligne 2 : le montant «  » n'est pas un nombre");
    QTest::newRow("credit not a number, line counted across a quoted break")
        << QByteArray("compte;uf;libelle;debit;credit\n602;1;\"a\nb\";1;\n602;1;c;;x\n")
        << QString::fromUtf8("ligne 4 : le crédit « x » n'est pas un nombre");
    QTest::newRow("missing UF column") << QByteArray("compte;montant\n602;12\n") << "ligne 1 : colonne manquante : UF";
    QTest::newRow("no header among the first ten rows")
        << QByteArray("titre\n1\n2\n3\n4\n5\n6\n7\n8\n9\ncompte;uf;montant\n602;1;2\n")
        << QString::fromUtf8("ligne 1 : colonne manquante : compte, UF, montant (ou débit et crédit)");
    QTest::newRow("debit without credit") << QByteArray("compte;uf;debit\n602;1;12\n")
                                          << QString::fromUtf8("ligne 1 : colonne manquante : crédit");
    QTest::newRow("no amount column") << QByteArray("compte;uf\n602;1\n")
                                      << QString::fromUtf8("ligne 1 : colonne manquante : montant (ou débit et crédit)");
    QTest::newRow("account without digits") << QByteArray("compte;uf;montant\nTotal;1;12\n")
                                            << QString::fromUtf8("ligne 2 : le compte « Total » ne contient aucun chiffre");
    // The length is given because the data ends with three zero bytes, and a QByteArray built from
    // the bare literal would stop at the first one.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)
                            << "le fichier n'est ni un fichier CSV ni un classeur .xlsx";
}

void TestBalanceFile::bad_files()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    const BalanceReadResult read = read_balance_csv(bytes);
    QVERIFY(!read.data);
    // The bytes were available and only their content was refused, so this flag must stay false.
    // It is true for the absent file in damaged_workbook_refused.
    QVERIFY(!read.file_failure);
    QCOMPARE(read.problem, problem);
}

void TestBalanceFile::workbook_equals_csv()
{
    // The same balance as a CSV file and as a workbook whose amounts are numbers or texts,
    // with an empty row, columns in another order and an amount written with an exponent.
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("balance.xlsx"));
    {
        XlsxWriter w(xlsx);
        QVERIFY(w.ok());
        w.add_sheet(QStringLiteral("Balance"));
        w.write_text(0, 0, QStringLiteral("UF"), true);
        w.write_text(0, 1, QStringLiteral("Compte"), true);
        w.write_text(0, 3, QStringLiteral("Débit"), true);
        w.write_text(0, 4, QStringLiteral("Crédit"), true);
        w.write_text(1, 0, QStringLiteral("1101"), false);
        w.write_number(1, 1, 602, XlsxWriter::NumberFormat::General, false);
        w.write_number(1, 3, 1234.56, XlsxWriter::NumberFormat::TwoDecimals, false);
        w.write_number(3, 0, 2201, XlsxWriter::NumberFormat::General, false);
        w.write_text(3, 1, QStringLiteral("641.1"), false);
        w.write_text(3, 4, QStringLiteral("1 000,10"), false);
        w.write_text(4, 0, QStringLiteral("1101"), false);
        w.write_number(4, 1, 602, XlsxWriter::NumberFormat::General, false);
        w.write_number(4, 3, 1e-2, XlsxWriter::NumberFormat::General, false);
        // A second sheet with other content shows that only the first one is read: its text would
        // otherwise disturb the comparison.
        w.add_sheet(QStringLiteral("Autre"));
        w.write_text(0, 0, QStringLiteral("pas lue"), false);
        QVERIFY(!w.finish());
    }
    const BalanceReadResult from_xlsx = read_balance(xlsx);
    QVERIFY2(from_xlsx.data, qPrintable(from_xlsx.problem));
    const BalanceReadResult from_csv = read_balance_csv(
        "uf;compte;debit;credit\n1101;602;1234,56;\n2201;6411;;1000,10\n1101;602;0,01;\n");
    QVERIFY(from_csv.data);
    QCOMPARE(pairs(*from_xlsx.data), pairs(*from_csv.data));
    // The two debits of 602 in UF 1101 add up, 123456 + 1 = 123457 cents, and the credit of 1
    // 000,10 takes away 100010.
    QCOMPARE(from_xlsx.data->total_cents, qint64(123457 - 100010));

    // A text amount that is not a number names its row.
    const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
    {
        XlsxWriter w(bad);
        w.add_sheet(QStringLiteral("Balance"));
        w.write_text(0, 0, QStringLiteral("compte"), false);
        w.write_text(0, 1, QStringLiteral("uf"), false);
        w.write_text(0, 2, QStringLiteral("montant"), false);
        w.write_text(6, 0, QStringLiteral("602"), false);
        w.write_text(6, 1, QStringLiteral("1"), false);
        w.write_text(6, 2, QStringLiteral("n/a"), false);
        QVERIFY(!w.finish());
    }
    QCOMPARE(read_balance(bad).problem, QString::fromUtf8("ligne 7 : le montant « n/a » n'est pas un nombre"));
}

void TestBalanceFile::sheet_numbers_as_shown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("17 digits of 1,005") << "1.0049999999999999"
                                        << "1.005";
    QTest::newRow("17 digits of 0,3") << "0.30000000000000004"
                                      << "0.3";
    QTest::newRow("negative, 17 digits") << "-2.6749999999999998"
                                         << "-2.675";
    QTest::newRow("two decimals") << "1234.56"
                                  << "1234.56";
    QTest::newRow("exponent") << "1.23456E+3"
                              << "1234.56";
    QTest::newRow("small exponent") << "1E-2"
                                    << "0.01";
    QTest::newRow("whole, as written") << "60211"
                                       << "60211";
    // A plain run of digits may be an account or UF code, so it must come back untouched. Rounding
    // these 17 digits to 15 would change the code.
    QTest::newRow("long code, as written") << "12345678901234567"
                                           << "12345678901234567";
    QTest::newRow("not a number") << "n/a"
                                  << "n/a";
}

// A number cell is read as the spreadsheet shows it (15 significant digits), so that rounding
// to the cent agrees with what the user sees: 1,0049999999999999 is 1,005, hence 1,01.
void TestBalanceFile::sheet_numbers_as_shown()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    QCOMPARE(sheet_number_text(stored), read);
}

void TestBalanceFile::damaged_workbook_refused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.xlsx"));
    // The text opens with the signature of a ZIP entry, the container of an .xlsx file, but no
    // archive follows.
    test::write_raw(path, QByteArray("PK\x03\x04 not really an archive"));
    const BalanceReadResult read = read_balance(path);
    QVERIFY(!read.data);
    QVERIFY(!read.file_failure);
    QCOMPARE(read.problem, QString::fromUtf8("le classeur .xlsx est illisible ou endommagé"));

    const BalanceReadResult missing = read_balance(dir.filePath(QStringLiteral("absent.csv")));
    QVERIFY(missing.file_failure);
}

// No widget is created in these tests, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestBalanceFile)
#include "tst_balance_file.moc"
