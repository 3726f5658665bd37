/*
 * Turns a card's stored case number into the text for the case-number box, or throws with the
 * reason. caseNumberForBox converts the value to text first, then takes one of two paths: numeric
 * types are tested as a double, other types as a string of digits. Both paths end in
 * QString::number, so "00123" and 123.0 both come out as "123".
 */
#include "lookup/grid_case_number.h"

#include "lookup/data_error.h"
#include "lookup/sqlite/case_number_match.h"
#include "lookup/variant_text.h"

#include <algorithm>
#include <cmath>

namespace lookup {
namespace {

constexpr double largestCaseNumber = 99999;
constexpr qsizetype longestQuoted = 20;

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString quoted(const QString& text)
{
    // A text of 25 characters is cut to its first 20 and an ellipsis.
    const QString shown = text.size() > longestQuoted ? text.left(longestQuoted) + QChar(u'…') : text;
    return QStringLiteral("«%1»").arg(shown);
}

[[noreturn]] void refuse(const QString& what)
{
    throw ConversionError(QStringLiteral("Номер дела этой карточки %1, и в поле номера дела его не ввести. "
                                         "Карточка выбрана: письмо можно печатать.")
                              .arg(what));
}

} // namespace

QString caseNumberForBox(const QVariant& delo)
{
    // Runs before the type checks, so a null value fails inside the conversion.
    const QString text = variantToText(delo);
    if (delo.typeId() == QMetaType::QByteArray)
        refuse(QStringLiteral("записан в базе данных не числом, а двоичными данными"));
    if (!isNumber(delo)) {
        // A text of plain digits is the number it writes, as the search by
        // case number reads it; zeros before it do not count.
        const QByteArray bytes = text.toUtf8();
        const std::optional<long long> written
            = plainDigitsValue(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        const bool digitsOnly
            = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        // Tested before the value, so "12a" is reported as not all digits rather than as out of
        // range.
        if (!digitsOnly)
            refuse(QStringLiteral("%1 записан в базе данных текстом не из одних цифр").arg(quoted(text)));
        if (!written || *written > largestCaseNumber)
            refuse(QStringLiteral("%1 — не целое число от 0 до 99999").arg(quoted(text)));
        return QString::number(*written);
    }
    const double number = delo.toDouble();
    // The range is settled before the cast below, which is undefined for a double that does not
    // fit the integer.
    if (!std::isfinite(number) || number != std::trunc(number) || number < 0 || number > largestCaseNumber)
        refuse(QStringLiteral("%1 — не целое число от 0 до 99999").arg(quoted(text)));
    return QString::number(static_cast<qlonglong>(number));
}

} // namespace lookup
