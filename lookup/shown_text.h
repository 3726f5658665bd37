#pragma once

#include <QString>

namespace lookup {

// How much of a value a bound control shows. Laying out a line takes the
// window's text engine a time that grows with the square of its length (an
// address of a million characters without a break took minutes), so a
// value longer than shownLength characters is shown as its first
// shownLength characters and an ellipsis. The record keeps the whole
// value, and the letter reads it from there.
constexpr qsizetype shownLength = 10000;

inline bool tooLongToShow(const QString& text)
{
    return text.size() > shownLength;
}
QString shownText(const QString& text);
// What a control that shows only the beginning of a value says of it; an
// editable one takes no typing then, lest its cut text replace the value.
QString cutNote(qsizetype length, bool editable);

} // namespace lookup
