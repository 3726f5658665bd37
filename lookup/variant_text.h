#pragma once

#include <QString>
#include <QVariant>

namespace lookup {

// The strict value-to-text conversion every reader of a column uses:
// a number becomes its decimal digits, a text stays as it is, and a
// null value is an error rather than an empty text.
QString variantToText(const QVariant& value);

} // namespace lookup
