/*
 * Checks the shape of a number by hand and rewrites it into the plain form that std::from_chars
 * accepts, then converts it. The hand check is stricter than the converter: words such as "inf"
 * and "nan" have no digits and are refused. With a comma as separator, " +12,50 " is rebuilt as
 * "12.50" and gives 12.5.
 */
#include "lookup/float_text.h"

#include "lookup/data_error.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace lookup {
namespace {

[[noreturn]] void refuse(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

bool isDigit(QChar c)
{
    // Only ASCII digits pass, so the cast to char in takeDigits loses nothing.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Copies the digits starting at pos into out; returns how many there were.
qsizetype takeDigits(const QString& s, qsizetype& pos, qsizetype end, std::string& out)
{
    const qsizetype start = pos;
    while (pos < end && isDigit(s[pos]))
        out.push_back(static_cast<char>(s[pos++].unicode()));
    return pos - start;
}

} // namespace

double textToFloat(const QString& text, QChar decimalSeparator)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;

    // Rebuild the number in the plain form that from_chars reads.
    std::string number;
    qsizetype pos = begin;
    if (pos < end && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-'))) {
        if (text[pos] == QLatin1Char('-'))
            number.push_back('-'); // from_chars takes no leading plus
        ++pos;
    }
    // Digits on both sides of the separator count together, so "5," and ",5" pass but a lone ","
    // does not.
    qsizetype digits = takeDigits(text, pos, end, number);
    if (pos < end && text[pos] == decimalSeparator) {
        ++pos;
        number.push_back('.');
        digits += takeDigits(text, pos, end, number);
    }
    if (digits == 0)
        refuse(text);
    if (pos < end && (text[pos] == QLatin1Char('e') || text[pos] == QLatin1Char('E'))) {
        ++pos;
        number.push_back('e');
        if (pos < end && (text[pos] == QLatin1Char('+') || text[pos] == QLatin1Char('-')))
            number.push_back(static_cast<char>(text[pos++].unicode()));
        if (takeDigits(text, pos, end, number) == 0)
            refuse(text);
    }
    // Leftovers such as a second separator or an inner blank end up here.
    if (pos != end)
        refuse(text);

    // from_chars ignores the C locale, which the application has set to the system's.
    double value = 0;
    const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number of the right shape can still be out of range for a double, as "1e999" is.
    if (error != std::errc() || rest != number.data() + number.size())
        refuse(text);
    return value;
}

double textToFloat(const QString& text)
{
    const QString separator = QLocale::system().decimalPoint();
    return textToFloat(text, separator.isEmpty() ? QLatin1Char('.') : separator.front());
}

} // namespace lookup
