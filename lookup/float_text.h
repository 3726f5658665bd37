#pragma once

#include <QChar>
#include <QString>

namespace lookup {

// Reads a decimal number the way the case-number box's text is read:
// blanks (code 32 only) before and after are skipped; what lies between
// must be a number with an optional sign, the given decimal separator and
// an optional exponent. Anything else raises ConversionError with
// "'<text>' is not a valid floating point value".
double textToFloat(const QString& text, QChar decimalSeparator);

// The same with the system locale's decimal separator.
double textToFloat(const QString& text);

} // namespace lookup
