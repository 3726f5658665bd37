#pragma once

#include <QString>
#include <QVariant>

namespace lookup {

// The text that a card's case number puts into the five-digit case-number
// box. Only a whole number from 0 to 99999 fits there as itself, stored as
// a number or as a text of plain digits (zeros before it dropped, as the
// search by case number finds it); anything else (a fraction, a negative
// or longer number, a text with anything but digits, bytes) would come out
// of the box as another number, so it is refused with a ConversionError
// that says why. A null value is the strict conversion's error.
QString caseNumberForBox(const QVariant& delo);

} // namespace lookup
