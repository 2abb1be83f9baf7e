// The number texts of the system under French and English settings.
#include "core/numbers.h"
#include "support/workspace.h"

#include <QRandomGenerator>
#include <QTest>

#include <array>
#include <cmath>
#include <limits>

using namespace tolka;

namespace {

// Turns the short name of a data row into a locale. A name other than "ar" and "fr" gives the
// English one, so a new locale needs its own case here. Arabic serves for a decimal separator that
// is not ASCII.
QLocale locale_named(const QString& name)
{
    if (name == QLatin1String("ar"))
        return QLocale(QLocale::Arabic, QLocale::Egypt);
    return name == QLatin1String("fr") ? test::french() : test::english();
}

const double k_nan = std::numeric_limits<double>::quiet_NaN();
const double k_inf = std::numeric_limits<double>::infinity();

} // namespace

// Checks the number functions in both directions: a value written as text, and a text read as a
// value or refused. The functions take no locale argument, so a test builds its LocaleGuard before
// the first call that depends on the settings. Several slots bear the name of the function they
// test; inside the class the plain name would find the slot, hence the tolka:: prefix on those
// calls.
class NumbersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plain_text_data();
    void plain_text();
    void plain_text_reads_back_data();
    void plain_text_reads_back();
    void plain_text_agrees_with_general_form();
    void plain_text_single();
    void whole_data();
    void whole();
    void whole_spaced_data();
    void whole_spaced();
    void two_decimals_data();
    void two_decimals();
    void amount_data();
    void amount();
    void parse_data();
    void parse();
    void stored_number_data();
    void stored_number();
};

void NumbersTest::plain_text_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // QtTest stores a streamed character literal as a QString, so plain literals fit the QString
    // columns here.
    QTest::newRow("fr half") << "fr" << 2.5 << "2,5";
    QTest::newRow("en half") << "en" << 2.5 << "2.5";
    QTest::newRow("fr negative") << "fr" << -1234.5 << "-1234,5";
    QTest::newRow("en negative") << "en" << -1234.5 << "-1234.5";
    QTest::newRow("whole, no grouping") << "fr" << 1234567.0 << "1234567";
    QTest::newRow("zero") << "fr" << 0.0 << "0";
    // The sign of a negative zero is dropped; a general conversion would keep it and give "-0".
    QTest::newRow("negative zero") << "en" << -0.0 << "0";
    // The sum is about 0.30000000000000004 in binary. The stray digit lies beyond the 15
    // significant ones and is lost.
    QTest::newRow("binary noise dropped") << "fr" << 0.1 + 0.2 << "0,3";
    QTest::newRow("fr 15 digits") << "fr" << 1.0 / 3.0 << "0,333333333333333";
    // The value has 16 digits; the last, a 6, rounds the fifteenth from 5 up to 6.
    QTest::newRow("en 15 digits rounded") << "en" << 123456789012345.6 << "123456789012346";
    QTest::newRow("15 digits kept") << "fr" << 999999999999999.0 << "999999999999999";
    // With 15 digits of precision, a number with more than 15 digits before the separator takes
    // the exponent form, while 999999999999999 above is still written out.
    QTest::newRow("fr large") << "fr" << 1.5e20 << "1,5E+20";
    // The exponent form also starts below 0.0001, and the exponent has at least two digits:
    // "1E-05".
    QTest::newRow("en small") << "en" << 0.00001 << "1E-05";
    QTest::newRow("fr quarter") << "fr" << -0.25 << "-0,25";
    // A 16th digit 5 ending the exact value: the 15th digit is rounded away from zero.
    QTest::newRow("tie, whole number") << "fr" << -3510666500689365.0 << "-3,51066650068937E+15";
    // Thirteen whole digits leave room for two decimals, and .125 is exact in binary, so this is a
    // true tie. It goes to ,13 where rounding to even would give ,12.
    QTest::newRow("tie, eighths") << "fr" << 1234567890123.125 << "1234567890123,13";
    QTest::newRow("tie, halves") << "en" << 123456789012344.5 << "123456789012345";
    // 2 to the power -22 is exactly 2.384185791015625E-07, sixteen digits ending in 5, so the
    // fifteenth goes from 2 to 3.
    QTest::newRow("tie, power of two") << "en" << std::ldexp(1.0, -22) << "2.38418579101563E-07";
    // The part dropped, .25, is less than half a unit of the fifteenth digit, so the 4 stays. This
    // row must be handled by the ASCII form, unlike the ties.
    QTest::newRow("no tie, 16 digits") << "en" << 123456789012344.25 << "123456789012344";
    // Just the separator comes from the Arabic locale, U+066B; the digits and the minus sign stay
    // ASCII.
    QTest::newRow("separator beyond ASCII") << "ar" << -2.5 << "-2٫5";
}

// The ASCII form gives the same bytes, except for the texts it leaves to the locale: those with
// an exponent, the ties and those whose separator is not ASCII.
void NumbersTest::plain_text()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    const test::LocaleGuard guard(locale_named(locale));
    QCOMPARE(tolka::plain_text(value), expected);
    std::array<char, PlainNumbers::k_ascii_size> bytes;
    double read_back = -1.0;
    // The result is the number of bytes written, or 0 when the value is left to the locale. The
    // bytes are read below by that length, without counting on a closing zero.
    const int size = PlainNumbers().ascii_text(value, bytes.data(), &read_back);
    // The names of the data rows matter here: a row whose name starts with "tie" is expected to be
    // refused by the ASCII form, so renaming it changes what is checked. "no tie, 16 digits" does
    // not start that way and must be accepted.
    const bool left_to_locale = expected.contains(QLatin1Char('E')) || QByteArray(QTest::currentDataTag()).startsWith("tie")
                                || locale == QLatin1String("ar");
    // Checked both ways: a value left to the locale must give 0, and the others must not, so the
    // fast form cannot quietly stop being used.
    QCOMPARE(size == 0, left_to_locale);
    if (size > 0) {
        QCOMPARE(QString::fromLatin1(bytes.data(), size), expected);
        QCOMPARE(read_back, parse_number(expected).value_or(0.0));
    }
}

void NumbersTest::plain_text_reads_back_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    for (const char* loc : {"fr", "en"}) {
        const QString l = QString::fromLatin1(loc);
        QTest::addRow("%s amount", loc) << l << 1000.5;
        QTest::addRow("%s negative", loc) << l << -98765.4321;
        QTest::addRow("%s tiny", loc) << l << 1.25e-7;
        QTest::addRow("%s huge", loc) << l << -3.5e22;
        // 1000 * 100 / 3 has no finite decimal form, so its text is a rounded value and reading it
        // back need not give the same double.
        QTest::addRow("%s share", loc) << l << 1000.0 * 100.0 / 3.0;
    }
}

// What a builder stores is read back by the renderer and the totals as the same number (the
// value rounded to 15 significant digits), and storing that again gives the same text.
void NumbersTest::plain_text_reads_back()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    const test::LocaleGuard guard(locale_named(locale));
    const QString text = tolka::plain_text(value);
    const std::optional<double> back = parse_number(text);
    QVERIFY2(back.has_value(), qPrintable(text));
    // Rounding to 15 significant digits moves a value by at most half a unit of the last digit,
    // which is at most 5e-15 of the value. The limit of 1e-14 leaves room for that and for the
    // binary rounding of the reading.
    QVERIFY(std::fabs(*back - value) <= std::fabs(value) * 1e-14);
    // The number read back must give the same text again; otherwise a cell stored repeatedly could
    // drift.
    QCOMPARE(tolka::plain_text(*back), text);
}

// The plain text is Qt's general form with 15 significant digits, "E" and the locale's
// separator; what PlainNumbers reads back is what parse_number reads from that text.
void NumbersTest::plain_text_agrees_with_general_form()
{
    const test::LocaleGuard guard(test::french());
    // Built after the guard, so that it works under French settings, then used for the whole loop.
    const PlainNumbers numbers;
    // The fixed seed gives the same values at each run, so a failure can be reproduced.
    QRandomGenerator random(16);
    for (int i = 0; i < 200000; ++i) {
        // The upper bound is excluded, so the exponents run from -24 to 23. This reaches both the
        // plain and the exponent form, on both sides of zero.
        const int exponent = random.bounded(-24, 24);
        double value = (random.generateDouble() * 2.0 - 1.0) * std::pow(10.0, exponent);
        // One value in three is rounded to cents, like an amount. Another third is rounded to a
        // multiple of 1/256 by scaling with ldexp, which is exact in binary and can end in a 5 at
        // the sixteenth digit, the tie case. The rest stay as drawn.
        if (i % 3 == 1)
            value = std::round(value * 100.0) / 100.0;
        else if (i % 3 == 2)
            value = std::ldexp(std::round(std::ldexp(value, 8)), -8);
        // The expected text starts from the C locale, whose separator is a point and whose
        // exponent letter is "e", then takes the French comma and the capital "E". It thus does
        // not rest on the code being tested.
        QString expected = QLocale::c().toString(value, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E'));
        expected.replace(QLatin1Char('.'), QLatin1Char(','));
        // Small values become zero when rounded above, and negative ones become -0.0. That also
        // equals 0.0, so the minus sign is taken out of the expected text here.
        if (value == 0.0)
            expected = QStringLiteral("0");
        double read_back = -1.0;
        const QString text = numbers.text(value, &read_back);
        QCOMPARE(text, expected);
        QCOMPARE(read_back, parse_number(text).value_or(0.0));
        std::array<char, PlainNumbers::k_ascii_size> bytes;
        double ascii_read_back = -1.0;
        // A size of 0 means that the ASCII form left the value to the locale, which is allowed
        // here; when it does answer, it must agree with text() in both the text and the value read
        // back.
        if (const int size = numbers.ascii_text(value, bytes.data(), &ascii_read_back)) {
            QCOMPARE(QString::fromLatin1(bytes.data(), size), expected);
            QCOMPARE(ascii_read_back, read_back);
        }
    }
}

void NumbersTest::plain_text_single()
{
    const test::LocaleGuard guard(test::french());
    QCOMPARE(tolka::plain_text_single(0.5f), QStringLiteral("0,5"));
    // 1.1f is about 1.10000002384 as a double. Writing it with 15 digits would show that noise, so
    // a single must be written with fewer digits.
    QCOMPARE(tolka::plain_text_single(1.1f), QStringLiteral("1,1"));
    QCOMPARE(tolka::plain_text_single(-0.0f), QStringLiteral("0"));
    // Seven significant digits are kept: 123456.789 becomes 123456,8.
    QCOMPARE(tolka::plain_text_single(123456.789f), QStringLiteral("123456,8"));
}

void NumbersTest::whole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("in_range");
    QTest::addColumn<int>("expected");
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The spaced formats tested
    // further down round halves away from zero instead.
    QTest::newRow("2.5 to even") << 2.5 << true << 2;
    QTest::newRow("3.5 to even") << 3.5 << true << 4;
    QTest::newRow("-2.5 to even") << -2.5 << true << -2;
    QTest::newRow("-3.5 to even") << -3.5 << true << -4;
    QTest::newRow("1000.5") << 1000.5 << true << 1000;
    QTest::newRow("1001.5") << 1001.5 << true << 1002;
    // This is the largest double below 0.5. Adding 0.5 and cutting the decimals would give 1,
    // because the sum itself rounds to 1.0.
    QTest::newRow("below half") << 0.49999999999999994 << true << 0;
    QTest::newRow("above half") << 7.500001 << true << 8;
    QTest::newRow("largest") << 2147483647.4 << true << 2147483647;
    // The range applies to the rounded value: this half goes to the even 2147483648, one past the
    // largest qint32, while 2147483647.4 rounds down and fits.
    QTest::newRow("rounds past largest") << 2147483647.5 << false << 0;
    // Below the smallest qint32 before rounding, yet the half goes to the even -2147483648, which
    // fits.
    QTest::newRow("smallest by halves") << -2147483648.5 << true << std::numeric_limits<int>::min();
    QTest::newRow("below smallest") << -2147483649.0 << false << 0;
    // NaN compares false with everything, so a range test written as "too small or too large"
    // would let it through. No value is expected here.
    QTest::newRow("not a number") << k_nan << false << 0;
    QTest::newRow("infinite") << k_inf << false << 0;
}

void NumbersTest::whole()
{
    QFETCH(double, value);
    QFETCH(bool, in_range);
    QFETCH(int, expected);
    const std::optional<qint32> w = tolka::whole(value);
    // For values out of range the result must be empty; the 0 in their expected column is a filler
    // that is not compared.
    QCOMPARE(w.has_value(), in_range);
    if (in_range)
        QCOMPARE(*w, expected);
}

void NumbersTest::whole_spaced_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0";
    // Away from zero, so 2.5 gives 3 where whole() gives 2. The two must not be exchanged.
    QTest::newRow("half away from zero") << 2.5 << "3";
    QTest::newRow("negative half away") << -2.5 << "-3";
    QTest::newRow("thousands") << 1234.567 << "1 235";
    QTest::newRow("negative thousands") << -1234.5 << "-1 235";
    // Rounding comes before grouping: 999.5 becomes 1000, which then needs a separator that 999
    // does not.
    QTest::newRow("carry into a group") << 999.5 << "1 000";
    QTest::newRow("digits-only label") << 2003.0 << "2 003";
    QTest::newRow("millions") << 1234567.0 << "1 234 567";
    QTest::newRow("billions grouped") << 1231604456.0 << "1 231 604 456";
    QTest::newRow("negative billions") << -1231604456.4 << "-1 231 604 456";
    // Larger than a 32-bit integer can hold, so the formatting cannot go through whole().
    QTest::newRow("beyond 32 bits") << 123456789012345.0 << "123 456 789 012 345";
    // The value rounds to zero, and the minus sign must go with the digits that were lost.
    QTest::newRow("never -0") << -0.4 << "0";
    QTest::newRow("read as typed") << 0.5 << "1";
}

void NumbersTest::whole_spaced()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The same text is expected under both settings: groups are parted by a plain space, not by
    // the separator of the locale.
    for (const QLocale& l : {test::french(), test::english()}) {
        const test::LocaleGuard guard(l);
        QCOMPARE(format_whole_spaced(value), expected);
    }
}

void NumbersTest::two_decimals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fr example") << "fr" << 1234.567 << "1 234,57";
    QTest::newRow("en example") << "en" << 1234.567 << "1 234.57";
    QTest::newRow("fr 2,5 shown 2,50") << "fr" << 2.5 << "2,50";
    QTest::newRow("en 2.5 shown 2.50") << "en" << 2.5 << "2.50";
    QTest::newRow("half cent up") << "fr" << 0.005 << "0,01";
    // 1.005 is held in binary as slightly less than 1.005, so rounding the binary value would give
    // 1,00. The half is judged on the decimal number a reader sees, which gives 1,01.
    QTest::newRow("decimal half as read") << "fr" << 1.005 << "1,01";
    // The same on the negative side: the double is slightly nearer zero than -2.675, but the
    // result is -2.68.
    QTest::newRow("negative half away") << "en" << -2.675 << "-2.68";
    QTest::newRow("never -0,00") << "fr" << -0.004 << "0,00";
    // The carry runs through the decimals into the whole part and creates a new group: 999.995
    // becomes 1 000,00.
    QTest::newRow("carry to thousands") << "fr" << 999.995 << "1 000,00";
    QTest::newRow("millions grouped") << "en" << 1234567.891 << "1 234 567.89";
    QTest::newRow("billions grouped") << "fr" << -1231604456.125 << "-1 231 604 456,13";
    QTest::newRow("leading zero") << "fr" << 0.25 << "0,25";
}

void NumbersTest::two_decimals()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    const test::LocaleGuard guard(locale_named(locale));
    // Just the decimal mark follows the locale; groups are parted by a plain space in French and
    // in English.
    QCOMPARE(format_two_decimals_spaced(value), expected);
}

void NumbersTest::amount_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Taken from the locale and not typed, because the kind of space used for French groups
    // depends on Qt's locale data.
    const QString fr_group = test::french().groupSeparator();
    QTest::newRow("en thousands") << "en" << 1234.5 << "1,234.50";
    QTest::newRow("en millions") << "en" << -1234567.891 << "-1,234,567.89";
    QTest::newRow("fr thousands") << "fr" << 1234.5 << QStringLiteral("1") + fr_group + QStringLiteral("234,50");
    QTest::newRow("small") << "fr" << 12.0 << "12,00";
    QTest::newRow("never -0.00") << "en" << -0.001 << "0.00";
}

void NumbersTest::amount()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, expected);
    const test::LocaleGuard guard(locale_named(locale));
    QCOMPARE(format_amount(value), expected);
    // What an amount field shows is read back as the amount.
    QCOMPARE(parse_number(expected), tolka::round_half_away(value, 2));
}

void NumbersTest::parse_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is_number");
    QTest::addColumn<double>("expected");
    QTest::newRow("fr decimal") << "fr"
                                << "2,5" << true << 2.5;
    QTest::newRow("fr negative") << "fr"
                                 << "-1234,5" << true << -1234.5;
    QTest::newRow("fr point is not a separator") << "fr"
                                                 << "2.5" << false << 0.0;
    QTest::newRow("fr space grouping") << "fr"
                                       << "1 234,5" << true << 1234.5;
    // A French text may group with a plain space or with a no-break space; both must be read.
    QTest::newRow("fr no-break space grouping") << "fr" << QStringLiteral("1\u00a0234,5") << true << 1234.5;
    QTest::newRow("en decimal") << "en"
                                << "2.5" << true << 2.5;
    QTest::newRow("en grouping") << "en"
                                 << "1,234.5" << true << 1234.5;
    // The comma is the English group separator, but one digit after it makes no group of three.
    // The text is refused and not read as 25.
    QTest::newRow("en comma is not a decimal") << "en"
                                               << "2,5" << false << 0.0;
    QTest::newRow("en space is not a grouping") << "en"
                                                << "1 234" << false << 0.0;
    QTest::newRow("digits-only label") << "fr"
                                       << "2003" << true << 2003.0;
    QTest::newRow("leading zeros") << "en"
                                   << "007" << true << 7.0;
    // More digits than a double can hold. The literal in the next column is rounded to the same
    // double, so the comparison is still exact.
    QTest::newRow("long plain form") << "fr"
                                     << "-123456789012345678,25" << true << -123456789012345678.25;
    // A separator with digits on one side alone is accepted here, as a user may type it;
    // read_stored_number refuses the same texts.
    QTest::newRow("fr trailing separator") << "fr"
                                           << "12," << true << 12.0;
    QTest::newRow("fr leading separator") << "fr"
                                          << ",5" << true << 0.5;
    QTest::newRow("two separators") << "fr"
                                    << "1,2,3" << false << 0.0;
    QTest::newRow("surrounding spaces") << "en"
                                        << "  12  " << true << 12.0;
    QTest::newRow("plus sign") << "en"
                               << "+3" << true << 3.0;
    QTest::newRow("exponent") << "fr"
                              << "1,5E+20" << true << 1.5e20;
    QTest::newRow("empty") << "fr"
                           << "" << false << 0.0;
    QTest::newRow("one space") << "fr"
                               << " " << false << 0.0;
    QTest::newRow("two spaces") << "en"
                                << "  " << false << 0.0;
    QTest::newRow("dash placeholder") << "fr"
                                      << "-" << false << 0.0;
    QTest::newRow("label") << "fr"
                           << " Total " << false << 0.0;
    QTest::newRow("label with digits") << "fr"
                                       << "SI 1" << false << 0.0;
    // General conversions to double often accept "inf" and "nan"; here they must count as labels.
    QTest::newRow("infinity") << "en"
                              << "inf" << false << 0.0;
    QTest::newRow("nan") << "en"
                         << "nan" << false << 0.0;
}

void NumbersTest::parse()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, is_number);
    QFETCH(double, expected);
    const test::LocaleGuard guard(locale_named(locale));
    const std::optional<double> v = parse_number(text);
    QCOMPARE(v.has_value(), is_number);
    // The prefix is needed because the fetched column hides the function of the same name. Both
    // functions must agree on each text.
    QCOMPARE(tolka::is_number(text), is_number);
    if (is_number)
        QCOMPARE(*v, expected);
}

void NumbersTest::stored_number_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is_number");
    QTest::addColumn<double>("expected");
    // The last two columns hold the text rewritten for each locale. A number changes its mark
    // alone, and a label must come back unchanged.
    QTest::addColumn<QString>("french");
    QTest::addColumn<QString>("english");
    QTest::newRow("French mark") << "465474,39" << true << 465474.39 << "465474,39"
                                 << "465474.39";
    QTest::newRow("English mark") << "465474.39" << true << 465474.39 << "465474,39"
                                  << "465474.39";
    // Never grouping: three digits after the mark are decimals in both.
    QTest::newRow("fr thousandths") << "1,234" << true << 1.234 << "1,234"
                                    << "1.234";
    // Read as 1.234 under French and English settings alike. Taking the point for a group
    // separator would give 1234, a thousand times too much.
    QTest::newRow("en thousandths") << "1.234" << true << 1.234 << "1,234"
                                    << "1.234";
    QTest::newRow("negative") << "-0,25" << true << -0.25 << "-0,25"
                              << "-0.25";
    QTest::newRow("whole") << "1231604456" << true << 1231604456.0 << "1231604456"
                           << "1231604456";
    QTest::newRow("fr exponent") << "1,5E+20" << true << 1.5e20 << "1,5E+20"
                                 << "1.5E+20";
    QTest::newRow("en small exponent") << "2.38418579101563E-07" << true << 2.38418579101563e-07 << "2,38418579101563E-07"
                                       << "2.38418579101563E-07";
    QTest::newRow("exponent, no mark") << "1E-05" << true << 1e-05 << "1E-05"
                                       << "1E-05";
    // U+066B is read although neither tested locale uses it, since the cell may have been stored
    // under another one.
    QTest::newRow("Arabic mark") << QStringLiteral("-2\u066B5") << true << -2.5 << "-2,5"
                                 << "-2.5";
    QTest::newRow("digits-only label") << "2003" << true << 2003.0 << "2003"
                                       << "2003";
    // Labels.
    QTest::newRow("grouped") << "1 234,5" << false << 0.0 << "1 234,5"
                             << "1 234,5";
    // plain_text writes no group separators, so a grouped text cannot be a stored number; it is a
    // label, even under English settings where parse_number reads 1234.5.
    QTest::newRow("en grouped") << "1,234.5" << false << 0.0 << "1,234.5"
                                << "1,234.5";
    QTest::newRow("two marks") << "1,2,3" << false << 0.0 << "1,2,3"
                               << "1,2,3";
    // parse_number accepts this under French settings, but a stored number has digits on both
    // sides of its mark.
    QTest::newRow("trailing mark") << "12," << false << 0.0 << "12,"
                                   << "12,";
    QTest::newRow("leading mark") << ",5" << false << 0.0 << ",5"
                                  << ",5";
    // The plus sign is not written by plain_text, so here it marks a label, though parse_number
    // reads "+3" as 3.
    QTest::newRow("plus sign") << "+3" << false << 0.0 << "+3"
                               << "+3";
    QTest::newRow("spaces") << " 12 " << false << 0.0 << " 12 "
                            << " 12 ";
    QTest::newRow("dash placeholder") << "-" << false << 0.0 << "-"
                                      << "-";
    QTest::newRow("empty") << "" << false << 0.0 << ""
                           << "";
    QTest::newRow("label with digits") << "SI 1" << false << 0.0 << "SI 1"
                                       << "SI 1";
    QTest::newRow("bare exponent") << "1,5E" << false << 0.0 << "1,5E"
                                   << "1,5E";
    // The form is that of a number, but the largest double is about 1.8E+308, so no finite value
    // can be given and the text stays a label.
    QTest::newRow("out of range") << "1E+400" << false << 0.0 << "1E+400"
                                  << "1E+400";
    QTest::newRow("infinity") << "inf" << false << 0.0 << "inf"
                              << "inf";
}

// A stored cell is read whatever the locale of the run that stored it and of this run, and
// written with this run's mark.
void NumbersTest::stored_number()
{
    QFETCH(QString, text);
    QFETCH(bool, is_number);
    QFETCH(double, expected);
    QFETCH(QString, french);
    QFETCH(QString, english);
    // Each text is read under both settings with the same expected value, so the result cannot
    // depend on the locale in force.
    for (const QString& name : {QStringLiteral("fr"), QStringLiteral("en")}) {
        const test::LocaleGuard guard(locale_named(name));
        const std::optional<double> v = read_stored_number(text);
        QCOMPARE(v.has_value(), is_number);
        if (is_number)
            QCOMPARE(*v, expected);
        // The text is rewritten and not formatted anew from a label's 0.0: under English settings
        // "1,5E+20" gives "1.5E+20", while "1,5E" keeps its comma.
        QCOMPARE(stored_number_in_locale(text), name == QLatin1String("fr") ? french : english);
    }
}

QTEST_GUILESS_MAIN(NumbersTest)
#include "tst_numbers.moc"
