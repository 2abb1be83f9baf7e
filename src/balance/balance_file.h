#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace tolka {

// An analytic balance as the import uses it: the lines of one account and one functional unit
// added up, amounts in cents (debit − credit, or the signed amount).
struct BalanceData {
    struct Entry {
        int account = 0; // index in accounts
        int uf = 0;      // index in ufs
        qint64 cents = 0;
    };
    QStringList accounts;       // the digits of each account
    QStringList account_labels; // the first label the file gives each account (may be empty)
    QStringList ufs;            // each functional unit as the file first writes it, trimmed
    std::vector<Entry> entries; // one per (account, UF) pair, in the order first met
    qint64 total_cents = 0;
    int lines = 0; // lines of amounts read
};

struct BalanceReadResult {
    std::optional<BalanceData> data;
    QString problem;           // French reason, with the line number, when refused
    bool file_failure = false; // the file could not be read (rather than refused for its content)
};

// Reads a CSV file or the first sheet of an .xlsx workbook (told apart by their content).
BalanceReadResult read_balance(const QString& path);
// Reads the text of a CSV file (UTF-8 with or without BOM, UTF-16 with BOM, else Windows-1252).
BalanceReadResult read_balance_csv(const QByteArray& bytes);

// Amounts as balances write them: a leading or trailing minus, digit groups separated by spaces
// (ordinary, non-breaking or narrow), a decimal comma or point (when both appear, the last one
// is the decimal separator; one that appears several times groups digits). Rounded to the cent,
// halves away from zero. Empty when the text is not such an amount.
std::optional<qint64> parse_cents(QStringView text);

// A functional unit as the map compares it: without outer spaces, in upper case.
QString uf_key(const QString& uf);
// The digits of an account (letters, dots and spaces ignored).
QString account_digits(QStringView account);

// The text of a file: UTF-8 with or without BOM, UTF-16 with BOM, else Windows-1252.
QString decode_file_text(const QByteArray& bytes);

// Cents as text: "-1234,56" with the locale's decimal separator, always two decimals.
QString cents_text(qint64 cents);

// Builds the balance from rows of fields, the first non-empty row that names the columns (among
// the first ten) heading them; shared by the CSV and the workbook readers.
class BalanceBuilder {
public:
    // False, with the reason, when the row is refused.
    bool add_row(const QStringList& fields, int line);
    // The balance, or the reason it is refused (a file without lines).
    BalanceReadResult finish();
    const QString& problem() const { return m_problem; }

private:
    bool read_header(const QStringList& fields, int line);
    bool refuse(int line, const QString& reason);

    static constexpr int k_header_search = 10; // rows looked at for the header
    bool m_have_header = false;
    int m_rows_before_header = 0;
    QString m_header_problem;
    int m_account = -1, m_uf = -1, m_amount = -1, m_debit = -1, m_credit = -1, m_label = -1;
    QString m_problem;
    BalanceData m_data;
    QHash<QString, int> m_account_index;
    QHash<QString, int> m_uf_index;
    QHash<qint64, int> m_entry_index;
};

} // namespace tolka
