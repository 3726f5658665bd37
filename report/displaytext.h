#pragma once

#include <QString>

namespace report {

// The text as it is drawn: every line without its trailing blanks, because
// Qt counts them when it centres or right-aligns a line and would push the
// visible text to the left; line breaks of any kind (\r\n, \r, \n) become \n.
QString displayText(const QString& value);

// A text written across lines as one flowing text: every run of blanks and
// line breaks becomes one blank, an empty line (or one of blanks only) ends
// a paragraph, and blanks at the start and end of a paragraph go.
QString collapseBlanks(const QString& value);

} // namespace report
