/*
 * Turns an analytic balance, CSV or .xlsx, into amounts in cents added up per account and
 * functional unit. Both formats are reduced to rows of text fields with a line number and fed in
 * file order to one BalanceBuilder, which first looks for the header row and then treats each
 * non-blank row as amounts. The first refused row stores its reason in the builder and returns
 * false; finish() then gives either the whole balance or that reason, never a part of the data.
 * Amounts stay integers throughout, so adding them causes no rounding drift.
 */
#include "balance/balance_file.h"

#include "balance/xlsx_sheet.h"
#include "core/generated_files.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

namespace tolka {

namespace {

// Includes the non-breaking space and the narrow non-breaking space, which French number formats
// put between digit groups.
bool is_space(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F) || c == QLatin1Char('\t');
}

// The result is a view into the caller's text and must not outlive it.
QStringView trimmed(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && is_space(text[begin]))
        ++begin;
    while (end > begin && is_space(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// A header's name compared without case, accents and spaces.
QString header_key(const QString& name)
{
    // Decomposition splits "é" into "e" and a combining accent, and the loop drops the accent:
    // "Libellé" becomes "libelle". The names in header_column() must be written in this reduced
    // form to be found.
    const QString decomposed = name.toLower().normalized(QString::NormalizationForm_D);
    QString key;
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && !is_space(c) && c != QLatin1Char('"'))
            key += c;
    return key;
}

enum class HeaderColumn { None, Account, Uf, Amount, Debit, Credit, Label };

// Unknown headings give None and their columns are ignored, so a file may carry extra columns.
HeaderColumn header_column(const QString& name)
{
    static const QHash<QString, HeaderColumn> names = {
        {QStringLiteral("compte"), HeaderColumn::Account},
        {QStringLiteral("n°compte"), HeaderColumn::Account},
        {QStringLiteral("numerodecompte"), HeaderColumn::Account},
        {QStringLiteral("uf"), HeaderColumn::Uf},
        {QStringLiteral("codeuf"), HeaderColumn::Uf},
        {QStringLiteral("unitefonctionnelle"), HeaderColumn::Uf},
        {QStringLiteral("montant"), HeaderColumn::Amount},
        {QStringLiteral("solde"), HeaderColumn::Amount},
        {QStringLiteral("debit"), HeaderColumn::Debit},
        {QStringLiteral("credit"), HeaderColumn::Credit},
        {QStringLiteral("libelle"), HeaderColumn::Label},
    };
    return names.value(header_key(name), HeaderColumn::None);
}

QString line_reason(int line, const QString& reason)
{
    return QStringLiteral("ligne %1 : %2").arg(line).arg(reason);
}

// Splits CSV text into rows of fields: `separator` between fields, fields in double quotes
// (a doubled quote inside stands for one, line breaks inside are kept), lines ended by LF,
// CR LF or CR. `row` receives each row with the number of the line it begins on.
template <typename RowFn>
bool split_csv(QStringView text, QChar separator, RowFn&& row)
{
    QStringList fields;
    QString field;
    int line = 1;
    // Kept apart from `line` because a quoted field can span several lines, and messages should
    // name the line where the row starts.
    int row_line = 1;
    bool quoted = false;
    // Set by a quote or a separator, so a line holding only "" or ; still counts as a row, whereas
    // an empty line produces none.
    bool any = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Only LF is counted here, so a CR LF inside quotes counts as one line.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted part even in the middle of a field: ab"c;d" reads as abc;d.
        if (c == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (c == separator) {
            fields << field;
            field.clear();
            any = true;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                fields << field;
                if (!row(fields, row_line))
                    return false;
            }
            fields.clear();
            field.clear();
            any = false;
            ++line;
            row_line = line;
        } else {
            field += c;
        }
    }
    // Delivers a last row that has no line break after it, including one whose quote was never
    // closed.
    if (any || !field.isEmpty()) {
        fields << field;
        return row(fields, row_line);
    }
    return true;
}

// The separator: the one of ";", tab and "," found most often outside quotes on the first
// line that holds any of them.
QChar find_separator(QStringView text)
{
    int counts[3] = {0, 0, 0};
    const QChar candidates[3] = {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')};
    bool quoted = false;
    for (QChar c : text) {
        // A doubled quote flips the state twice and so leaves it unchanged.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            // A title line without any candidate is passed over, and counting goes on to the next
            // line.
            if (counts[0] + counts[1] + counts[2] > 0)
                break;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            if (!quoted && c == candidates[k])
                ++counts[k];
    }
    int best = 0;
    // The strict comparison settles ties in the order of `candidates`, and text without any
    // candidate gets the semicolon. "Compte;UF;Libellé, court" counts two semicolons against one
    // comma.
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

// Tested before looking for zero bytes as well as when decoding, since ordinary UTF-16 text is
// full of zero bytes.
bool utf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// The file could not be opened or read.
BalanceReadResult unreadable(const QString& path, const QFile& file)
{
    BalanceReadResult result;
    result.problem = QStringLiteral("le fichier %1 ne peut pas être lu (%2)").arg(path, file.errorString());
    result.file_failure = true;
    return result;
}

const QString k_neither = QStringLiteral("le fichier n'est ni un fichier CSV ni un classeur .xlsx");

} // namespace

// Checks the characters and picks the decimal separator first, then accumulates digits as
// integers. "1 234,565" gives 1234 units, fraction 56 and a third decimal of 5 that rounds up:
// 123457 cents.
std::optional<qint64> parse_cents(QStringView text)
{
    QStringView t = trimmed(text);
    bool negative = false;
    // Only one sign is taken off; a second one, as in "-5-", is refused by the character check
    // below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t = trimmed(t.mid(1));
    } else if (t.endsWith(QLatin1Char('-'))) {
        negative = true;
        t = trimmed(t.chopped(1));
    }
    if (t.isEmpty())
        return std::nullopt;
    int commas = 0, points = 0;
    qsizetype last_comma = -1, last_point = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char(',')) {
            ++commas;
            last_comma = i;
        } else if (c == QLatin1Char('.')) {
            ++points;
            last_point = i;
        } else if (!c.isDigit() && !is_space(c)) {
            // isDigit() also accepts digits of other scripts, which the next branch refuses
            // because the value is later computed as the distance from '0'.
            return std::nullopt;
        } else if (c.isDigit() && c.unicode() > '9') {
            return std::nullopt;
        }
    }
    // With both signs present the later one is decimal: "1.234,56" and "1,234.56" are the same
    // amount. A sign that appears alone and once is also decimal, so "1.234" is 1 unit and 23
    // cents, not 1234. "1.234.567" has no decimal part, and `decimal` stays -1.
    qsizetype decimal = -1;
    if (commas > 0 && points > 0)
        decimal = qMax(last_comma, last_point);
    else if (commas == 1)
        decimal = last_comma;
    else if (points == 1)
        decimal = last_point;
    // The decimal separator appears once; the other sign, when there is one, groups digits.
    if (decimal >= 0 && (t[decimal] == QLatin1Char(',') ? commas : points) > 1)
        return std::nullopt;

    qint64 units = 0;
    int integer_digits = 0;
    int fraction_digits = 0;
    qint64 fraction = 0;
    bool round_up = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (!c.isDigit())
            continue;
        const int d = c.unicode() - '0';
        if (decimal < 0 || i < decimal) {
            // Fifteen digits keep units * 100 below 10^17, well within qint64. Leading zeros count
            // towards the limit.
            if (++integer_digits > 15)
                return std::nullopt;
            units = units * 10 + d;
        } else {
            // The third decimal alone decides the rounding and later ones are ignored: 0,145 gives
            // 15 cents and 0,1449 gives 14.
            ++fraction_digits;
            if (fraction_digits <= 2)
                fraction = fraction * 10 + d;
            else if (fraction_digits == 3)
                round_up = d >= 5;
        }
    }
    // Refuses text made of separators only, such as ",".
    if (integer_digits + fraction_digits == 0)
        return std::nullopt;
    // One decimal means tenths: "12,5" has fraction 5, which must become 50 cents.
    if (fraction_digits == 1)
        fraction *= 10;
    // The carry needs no special case: 0,999 is 99 + 1 = 100 cents. The sign comes last, so halves
    // move away from zero: -0,005 gives -1.
    qint64 cents = units * 100 + fraction + (round_up ? 1 : 0);
    return negative ? -cents : cents;
}

// Byte order marks are tested first, then strict UTF-8, and Windows-1252 is the fallback. UTF-8
// has to come before it, otherwise each accented letter of a UTF-8 file would be read as several
// characters.
QString decode_file_text(const QByteArray& bytes)
{
    // "Unicode text" as spreadsheets save it: UTF-16 with its byte order mark.
    if (utf16(bytes))
        return QStringDecoder(QStringDecoder::Utf16).decode(bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // Stateless makes a sequence cut off at the end of the bytes count as an error, instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decode_windows1252(bytes);
}

// Inner spaces are kept: "uf 12" and "UF 12" share a key, "UF12" has another.
QString uf_key(const QString& uf)
{
    return trimmed(uf).toString().toUpper();
}

// The result stays text, so leading zeros survive and prefixes can be compared: "64.11 A" gives
// "6411".
QString account_digits(QStringView account)
{
    QString digits;
    for (QChar c : account)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// The sign is written separately because -5 / 100 is 0 in integer division and would lose it; -5
// gives "-0,05" where the locale uses a comma.
QString cents_text(qint64 cents)
{
    const qint64 a = cents < 0 ? -cents : cents;
    return (cents < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLocale().decimalPoint()
           + QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

// Returns false so that callers can refuse and stop in one statement; finish() reports the stored
// reason.
bool BalanceBuilder::refuse(int line, const QString& reason)
{
    m_problem = line_reason(line, reason);
    return false;
}

// Returns true both when the header is found and when the search may go on; m_have_header tells
// the two apart.
bool BalanceBuilder::read_header(const QStringList& fields, int line)
{
    // Cleared for each candidate row, so that columns recognised in an earlier, incomplete row are
    // not mixed into this one.
    m_account = m_uf = m_amount = m_debit = m_credit = m_label = -1;
    for (int i = 0; i < fields.size(); ++i) {
        int* slot = nullptr;
        switch (header_column(fields[i])) {
        case HeaderColumn::None: break;
        case HeaderColumn::Account: slot = &m_account; break;
        case HeaderColumn::Uf: slot = &m_uf; break;
        case HeaderColumn::Amount: slot = &m_amount; break;
        case HeaderColumn::Debit: slot = &m_debit; break;
        case HeaderColumn::Credit: slot = &m_credit; break;
        case HeaderColumn::Label: slot = &m_label; break;
        }
        // The first column of a kind wins: with both "Montant" and "Solde", the leftmost is used.
        if (slot && *slot < 0)
            *slot = i;
    }
    QStringList missing;
    if (m_account < 0)
        missing << QStringLiteral("compte");
    if (m_uf < 0)
        missing << QStringLiteral("UF");
    // Either a signed amount column or both debit and credit are needed. add_row() relies on this
    // when it reads the two columns without checking their indexes.
    if (m_amount < 0 && m_debit < 0 && m_credit < 0)
        missing << QStringLiteral("montant (ou débit et crédit)");
    else if (m_amount < 0 && m_debit < 0)
        missing << QStringLiteral("débit");
    else if (m_amount < 0 && m_credit < 0)
        missing << QStringLiteral("crédit");
    if (!missing.isEmpty()) {
        // Title lines may come before the header: the first rows are looked at in turn, and
        // the first one's reason is given when none names the columns.
        if (m_header_problem.isEmpty())
            m_header_problem = line_reason(line,
                                           QStringLiteral("colonne manquante : ") + missing.join(QStringLiteral(", ")));
        // The tenth non-blank row without the columns ends the search; blank rows never get here
        // and do not count.
        if (++m_rows_before_header < k_header_search)
            return true;
        m_problem = m_header_problem;
        return false;
    }
    m_have_header = true;
    return true;
}

bool BalanceBuilder::add_row(const QStringList& fields, int line)
{
    // Rows of empty cells are skipped before and after the header, so separators alone on a line
    // are not an error.
    bool blank = true;
    for (const QString& f : fields)
        if (!trimmed(f).isEmpty())
            blank = false;
    if (blank)
        return true;
    if (!m_have_header)
        return read_header(fields, line);

    // A row shorter than the header gives an empty view for its missing cells. The column must not
    // be -1, and the view is valid only while `fields` is.
    const auto field = [&](int column) { return column < fields.size() ? QStringView(fields[column]) : QStringView(); };
    const QString digits = account_digits(field(m_account));
    // An account cell without digits, such as "Total", refuses the whole file instead of skipping
    // the row.
    if (digits.isEmpty())
        return refuse(line, QStringLiteral("le compte « %1 » ne contient aucun chiffre").arg(trimmed(field(m_account))));
    qint64 cents = 0;
    if (m_amount >= 0) {
        // An empty amount cell is refused here, whereas an empty debit or credit below counts as
        // zero.
        const std::optional<qint64> amount = parse_cents(field(m_amount));
        if (!amount)
            return refuse(line, QStringLiteral("le montant « %1 » n'est pas un nombre").arg(trimmed(field(m_amount))));
        cents = *amount;
    } else {
        // Debit 100,00 with credit 30,00 gives 7000 cents. A row with both empty adds 0 but still
        // counts as a line.
        for (const int column : {m_debit, m_credit}) {
            const QStringView text = trimmed(field(column));
            if (text.isEmpty())
                continue;
            const std::optional<qint64> amount = parse_cents(text);
            if (!amount)
                return refuse(line, QStringLiteral("le %1 « %2 » n'est pas un nombre")
                                        .arg(column == m_debit ? QStringLiteral("débit") : QStringLiteral("crédit"))
                                        .arg(text));
            cents += column == m_debit ? *amount : -*amount;
        }
    }

    // The key is the digits alone, so "64.11" and "6411" are one account, and its label comes from
    // the first row even when that label is empty.
    int account = m_account_index.value(digits, -1);
    if (account < 0) {
        account = int(m_data.accounts.size());
        m_account_index.insert(digits, account);
        m_data.accounts << digits;
        m_data.account_labels << (m_label >= 0 ? trimmed(field(m_label)).toString() : QString());
    }
    // The map compares the upper-case key, while `ufs` keeps the spelling first met. An empty cell
    // forms a unit of its own.
    const QString uf_text = trimmed(field(m_uf)).toString();
    const QString key = uf_key(uf_text);
    int uf = m_uf_index.value(key, -1);
    if (uf < 0) {
        uf = int(m_data.ufs.size());
        m_uf_index.insert(key, uf);
        m_data.ufs << uf_text;
    }
    // Packs both indexes into one key, account in the upper 32 bits and unit in the lower. Neither
    // is negative, so the halves cannot disturb each other.
    const qint64 pair = (qint64(account) << 32) | qint64(uf);
    const auto found = m_entry_index.constFind(pair);
    if (found == m_entry_index.constEnd()) {
        m_entry_index.insert(pair, int(m_data.entries.size()));
        m_data.entries.push_back({account, uf, cents});
    } else {
        // Two rows of 10,00 and -4,00 for the same pair leave one entry of 600 cents, while
        // `lines` grows by two.
        m_data.entries[size_t(*found)].cents += cents;
    }
    m_data.total_cents += cents;
    ++m_data.lines;
    return true;
}

// Moves the gathered data out, so it is to be called once, after the last row.
BalanceReadResult BalanceBuilder::finish()
{
    BalanceReadResult result;
    if (!m_problem.isEmpty()) {
        result.problem = m_problem;
        return result;
    }
    // m_header_problem may still hold the reason of a title line when a header was found later, so
    // it is used only when none was.
    if (!m_have_header) {
        result.problem = m_header_problem.isEmpty() ? QStringLiteral("le fichier est vide") : m_header_problem;
        return result;
    }
    if (m_data.lines == 0) {
        result.problem = QStringLiteral("le fichier ne contient aucune ligne de balance");
        return result;
    }
    result.data = std::move(m_data);
    return result;
}

BalanceReadResult read_balance_csv(const QByteArray& bytes)
{
    // A zero byte without a UTF-16 mark means binary content, which would otherwise be decoded
    // into meaningless rows.
    if (!utf16(bytes) && bytes.contains('\0')) {
        BalanceReadResult result;
        result.problem = k_neither;
        return result;
    }
    const QString text = decode_file_text(bytes);
    BalanceBuilder builder;
    // The returned bool can be ignored because a refusal is already stored in the builder.
    split_csv(text, find_separator(text),
              [&](const QStringList& fields, int line) { return builder.add_row(fields, line); });
    return builder.finish();
}

BalanceReadResult read_balance(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(path, file);
    // peek() leaves the position at the start, so readAll() below still returns the whole file.
    // The four bytes tested are the signature that opens a ZIP archive, the container of .xlsx;
    // the file's extension plays no part.
    const QByteArray head = file.peek(4);
    if (head.startsWith("PK\x03\x04")) {
        file.close();
        BalanceBuilder builder;
        const SheetReadResult sheet = read_first_sheet(
            path, [&](const QStringList& cells, int line) { return builder.add_row(cells, line); });
        // A problem with the workbook itself takes precedence over what the builder gathered.
        if (!sheet.problem.isEmpty()) {
            BalanceReadResult result;
            result.problem = sheet.problem;
            result.file_failure = sheet.file_failure;
            return result;
        }
        return builder.finish();
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so without this check a truncated
    // balance could pass as complete.
    if (file.error() != QFileDevice::NoError)
        return unreadable(path, file);
    return read_balance_csv(bytes);
}

} // namespace tolka
