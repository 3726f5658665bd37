// Fuzz target: the case-number text-to-number conversion. Every text either
// converts or is refused with the conversion error; a number it accepts is
// the one the C locale reads from the same text with a full stop.
#include "fuzz_support.h"

#include "lookup/data_error.h"
#include "lookup/float_text.h"

#include <QLocale>

#include <cstdint>

namespace {

// The first byte picks the decimal separator; the rest is the text, UTF-8.
QChar separatorFor(std::uint8_t choice)
{
    static const QChar separators[] = {QLatin1Char('.'), QLatin1Char(','), QChar(0x066B)};
    return separators[choice % 3];
}

void checkAgainstCLocale(const QString& text, QChar separator, double value)
{
    QString plain = text.trimmed();
    plain.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double expected = QLocale::c().toDouble(plain, &ok);
    if (!ok)
        fuzzsupport::fail("accepted a text that the C locale refuses");
    if (expected != value)
        fuzzsupport::fail("accepted a text with another value than the C locale reads");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QChar separator = separatorFor(data[0]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    double value = 0;
    try {
        value = lookup::textToFloat(text, separator);
    } catch (const lookup::ConversionError& error) {
        if (error.message() != QStringLiteral("'%1' is not a valid floating point value").arg(text))
            fuzzsupport::fail("a refusal with another message");
        return 0;
    }
    checkAgainstCLocale(text, separator, value);
    return 0;
}
