/*
 * Converts a column's value to text by its stored type, refusing null before any conversion could
 * turn it into an empty text.
 */
#include "lookup/variant_text.h"

#include "lookup/data_error.h"

#include <cmath>

namespace lookup {
namespace {

QString floatDigits(double value)
{
    // Whole numbers print without an exponent, and the bound keeps the cast within qlonglong: 3.0
    // gives "3", while 1e15 gives "1e+15".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'g', 15);
}

} // namespace

QString variantToText(const QVariant& value)
{
    if (value.isNull())
        throw ConversionError(QStringLiteral("Could not convert variant of type (Null) into type (String)"));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return floatDigits(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

} // namespace lookup
