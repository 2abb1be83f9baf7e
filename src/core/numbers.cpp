#include "core/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace tolka {

namespace {

bool is_space_like(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Decimal digits of |value| with 15 significant digits: digits d[0..14] and the exponent of
// d[0], so that |value| = 0.d0d1d2... * 10^(exponent + 1).
struct DecimalForm {
    QString digits;
    int exponent = 0;
};

DecimalForm decimal_form(double magnitude)
{
    // 'e' with 14 decimals: "d.dddddddddddddde+XX".
    const QString s = QString::number(magnitude, 'e', 14);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    DecimalForm form;
    form.digits = s.left(e).remove(QLatin1Char('.'));
    form.exponent = s.mid(e + 1).toInt();
    return form;
}

// Integer digits and `decimals` fraction digits of |value| rounded half away from zero.
void rounded_digits(double value, int decimals, QString* int_digits, QString* frac_digits)
{
    int_digits->clear();
    frac_digits->clear();
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0 || !std::isfinite(magnitude)) {
        *int_digits = QStringLiteral("0");
        *frac_digits = QString(decimals, QLatin1Char('0'));
        return;
    }
    DecimalForm form = decimal_form(magnitude);
    // Position p of a digit: weight 10^(exponent - p). Keep digits down to weight 10^-decimals.
    int keep = form.exponent + decimals + 1;
    QString digits = form.digits;
    int exponent = form.exponent;
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++exponent;
                ++keep;
            }
        }
    }
    // Lay the digits out from weight 10^exponent down to 10^-decimals.
    const int top = std::max(exponent, 0);
    for (int w = top; w >= -decimals; --w) {
        const int p = exponent - w;
        const QChar d = (p >= 0 && p < digits.size()) ? digits.at(p) : QLatin1Char('0');
        if (w >= 0)
            int_digits->append(d);
        else
            frac_digits->append(d);
    }
    while (int_digits->size() > 1 && int_digits->at(0) == QLatin1Char('0'))
        int_digits->remove(0, 1);
}

// The digits of the shortest form with at most `digits` significant digits, written with
// ASCII digits, "-" for negatives, "E" before an exponent and the locale's decimal separator,
// whatever the locale's own digits and signs are (the text must survive the ANSI files).
QString plain_digits(double value, int digits, const QString& decimal)
{
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    QString s = QLocale::c().toString(value, 'g', digits);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point >= 0)
        s.replace(point, 1, decimal);
    return s;
}

// True when the exact decimal expansion of `magnitude` (finite, above 0) has 16 significant
// digits, the last a 5: rounding it to 15 digits is a tie, which Qt rounds away from zero
// and the C++ library to even.
bool ties_at_15_digits(double magnitude)
{
    if (magnitude >= 1e15)
        return true; // a whole number whose 16th digit may be the last one
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    auto mantissa = static_cast<quint64>(std::ldexp(fraction, 53));
    exponent -= 53;
    const int zeros = std::countr_zero(mantissa);
    mantissa >>= zeros;
    exponent += zeros;
    if (exponent >= 0)
        return false; // a whole number below 10^15: exact in 15 digits
    // magnitude = mantissa * 5^k / 10^k: its digits are those of mantissa * 5^k.
    const int k = -exponent;
    if (k > 22)
        return false; // 5^23 alone has 17 digits
    quint64 power = 1;
    for (int i = 0; i < k; ++i)
        power *= 5;
    constexpr quint64 low = 1'000'000'000'000'000ULL;
    constexpr quint64 high = 10'000'000'000'000'000ULL;
    if (mantissa > (high - 1) / power)
        return false;
    const quint64 digits = mantissa * power;
    return digits >= low && digits < high;
}

// The plain text of `value` with 15 digits, written by the C++ library in ASCII into `buffer`
// (PlainNumbers::k_ascii_size bytes) with `decimal` as separator where it gives Qt's text (all but the
// ties), and the number read back from its own digits; 0 for a text that is to be written and
// read the way the locale does (one with an exponent, a tie).
int plain_15_ascii(double value, char decimal, char* buffer, double* read_back)
{
    if (value == 0.0 || !std::isfinite(value)) {
        buffer[0] = '0';
        *read_back = 0.0;
        return 1;
    }
    const auto written = std::to_chars(buffer, buffer + PlainNumbers::k_ascii_size, value, std::chars_format::general, 15);
    const std::string_view c_text(buffer, static_cast<size_t>(written.ptr - buffer));
    if (written.ec != std::errc() || c_text.find('e') != std::string_view::npos || ties_at_15_digits(std::fabs(value)))
        return 0;
    std::from_chars(c_text.data(), c_text.data() + c_text.size(), *read_back);
    if (decimal != '.')
        std::replace(buffer, buffer + c_text.size(), '.', decimal);
    return static_cast<int>(c_text.size());
}

// plain_digits with 15 digits: plain_15_ascii's text where it gives one and the separator is
// one character, `*read_back` set; otherwise `*through_locale` set and `*read_back` left alone.
QString plain_15_digits(double value, const QString& decimal, bool* through_locale, double* read_back)
{
    *through_locale = false;
    std::array<char, PlainNumbers::k_ascii_size> buffer;
    const int size = decimal.size() == 1 ? plain_15_ascii(value, '.', buffer.data(), read_back) : 0;
    if (size == 0) {
        *through_locale = true;
        return plain_digits(value, 15, decimal);
    }
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < size; ++i)
        *out++ = buffer[i] == '.' ? decimal.at(0) : QLatin1Char(buffer[i]);
    return text;
}

} // namespace

NumberReader::NumberReader(const QLocale& locale)
    : m_locale(locale), m_group(locale.groupSeparator()), m_negative(locale.negativeSign())
{
    const QString point = locale.decimalPoint();
    if (point.size() == 1)
        m_decimal = point.at(0);
}

std::optional<double> NumberReader::read(const QString& text) const
{
    // The plain form that plain_text writes.
    const qsizetype n = text.size();
    if (n > 0 && n < 64 && !m_decimal.isNull()) {
        char16_t buffer[64];
        qsizetype i = 0;
        int digits_before = 0;
        int digits_after = 0;
        bool point = false;
        bool plain = true;
        if (text.at(0) == QLatin1Char('-')) {
            buffer[0] = u'-';
            i = 1;
        }
        for (; i < n && plain; ++i) {
            const QChar c = text.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                buffer[i] = c.unicode();
                ++(point ? digits_after : digits_before);
            } else if (c == m_decimal && !point) {
                buffer[i] = u'.';
                point = true;
            } else {
                plain = false;
            }
        }
        if (plain && digits_before > 0 && (!point || digits_after > 0)) {
            bool ok = false;
            const double v = QLocale::c().toDouble(QStringView(buffer, n), &ok);
            if (ok && std::isfinite(v))
                return v;
            return std::nullopt;
        }
    }
    // A number holds at least one digit: a label without any is not one.
    bool digit = false;
    for (QChar c : text)
        digit = digit || c.isDigit();
    if (!digit)
        return std::nullopt;
    QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (m_group.size() == 1 && is_space_like(m_group.at(0))) {
        for (QChar& c : s)
            if (is_space_like(c))
                c = m_group.at(0);
    }
    if (s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    // plain_text writes "-" whatever the locale's own minus sign.
    if (s.startsWith(QLatin1Char('-')) && m_negative != QLatin1String("-"))
        s.replace(0, 1, m_negative);
    bool ok = false;
    const double v = m_locale.toDouble(s, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> parse_number(const QString& text, const QLocale& locale)
{
    return NumberReader(locale).read(text);
}

namespace {

// Where the decimal mark of a stored number is (-1 for none), or nullopt for a text that is
// not a stored number.
std::optional<qsizetype> stored_mark(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text.at(0) == QLatin1Char('-') ? 1 : 0;
    const auto digits = [&] {
        const qsizetype start = i;
        while (i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
            ++i;
        return i > start;
    };
    if (!digits())
        return std::nullopt;
    qsizetype mark = -1;
    // U+066B is the Arabic locales' decimal mark, which plain_text writes under them.
    if (i < n && (text.at(i) == QLatin1Char(',') || text.at(i) == QLatin1Char('.') || text.at(i) == QChar(0x066B))) {
        mark = i++;
        if (!digits())
            return std::nullopt;
    }
    if (i < n && (text.at(i) == QLatin1Char('E') || text.at(i) == QLatin1Char('e'))) {
        ++i;
        if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            ++i;
        if (!digits())
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    return mark;
}

} // namespace

std::optional<double> read_stored_number(QStringView text)
{
    if (text.size() >= 400)
        return std::nullopt;
    const std::optional<qsizetype> mark = stored_mark(text);
    if (!mark)
        return std::nullopt;
    char buffer[400];
    for (qsizetype i = 0; i < text.size(); ++i)
        buffer[i] = i == *mark ? '.' : static_cast<char>(text.at(i).unicode());
    double value = 0.0;
    const char* end = buffer + text.size();
    const auto [ptr, ec] = std::from_chars(buffer, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString stored_number_in_locale(const QString& text, const QLocale& locale)
{
    const std::optional<qsizetype> mark = stored_mark(text);
    if (!mark || *mark < 0)
        return text;
    const QString decimal = locale.decimalPoint();
    if (text.at(*mark) == decimal)
        return text;
    QString out = text;
    out.replace(*mark, 1, decimal);
    return out;
}

QString plain_text(double value, const QLocale& locale)
{
    return PlainNumbers(locale).text(value);
}

PlainNumbers::PlainNumbers(const QLocale& locale) : m_locale(locale), m_decimal(locale.decimalPoint())
{
    if (m_decimal.size() == 1 && m_decimal.at(0).unicode() < 0x80)
        m_ascii_decimal = static_cast<char>(m_decimal.at(0).unicode());
}

QString PlainNumbers::text(double value) const
{
    bool through_locale = false;
    double read_back = 0.0;
    return plain_15_digits(value, m_decimal, &through_locale, &read_back);
}

QString PlainNumbers::text(double value, double* read_back) const
{
    bool through_locale = false;
    const QString text = plain_15_digits(value, m_decimal, &through_locale, read_back);
    if (through_locale)
        *read_back = parse_number(text, m_locale).value_or(0.0);
    return text;
}

int PlainNumbers::ascii_text(double value, char* buffer, double* read_back) const
{
    if (m_ascii_decimal == '\0')
        return 0;
    return plain_15_ascii(value, m_ascii_decimal, buffer, read_back);
}

QString plain_text_single(float value, const QLocale& locale)
{
    return plain_digits(static_cast<double>(value), 7, locale.decimalPoint());
}

std::optional<qint32> whole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::nearbyint(value);
    if (r < static_cast<double>(std::numeric_limits<qint32>::min())
        || r > static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(r);
}

double round_half_away(double value, int decimals)
{
    QString int_digits;
    QString frac_digits;
    rounded_digits(value, decimals, &int_digits, &frac_digits);
    const QString text = int_digits + QLatin1Char('.') + frac_digits;
    const double magnitude = QLocale::c().toDouble(frac_digits.isEmpty() ? int_digits : text);
    return value < 0 ? -magnitude : magnitude;
}

QString format_grouped(double value, int decimals, const QString& group, int max_groups, QChar decimal_point)
{
    QString int_digits;
    QString frac_digits;
    rounded_digits(value, decimals, &int_digits, &frac_digits);
    QString out;
    qsizetype i = int_digits.size();
    int separators = 0;
    while (i > 3 && (max_groups < 0 || separators < max_groups)) {
        out.prepend(group + int_digits.mid(i - 3, 3));
        i -= 3;
        ++separators;
    }
    out.prepend(int_digits.left(i));
    if (decimals > 0)
        out += decimal_point + frac_digits;
    const auto non_zero = [](const QString& digits) {
        for (QChar c : digits)
            if (c != QLatin1Char('0'))
                return true;
        return false;
    };
    if (value < 0 && (non_zero(int_digits) || non_zero(frac_digits)))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString format_whole_spaced(double value)
{
    return format_grouped(value, 0, QStringLiteral(" "), -1, QLatin1Char('.'));
}

QString format_two_decimals_spaced(double value, const QLocale& locale)
{
    return format_grouped(value, 2, QStringLiteral(" "), -1, locale.decimalPoint().at(0));
}

QString format_amount(double value, const QLocale& locale)
{
    return format_grouped(value, 2, locale.groupSeparator(), -1, locale.decimalPoint().at(0));
}

} // namespace tolka
