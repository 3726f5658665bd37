#pragma once

#include <QString>

namespace report {

// The text as it is drawn, one rule for every value and every device:
// - line breaks of any kind end a line: \r\n, \r, \n, and the vertical tab,
//   form feed, next line (U+0085), line separator (U+2028) and paragraph
//   separator (U+2029) that other systems write, all become \n;
// - every other control character (NUL, ESC, BEL, the C1 controls; the tab
//   excepted) is drawn as a blank: fonts have no picture for them, and the
//   blank keeps apart the words they stood between;
// - every line goes without its trailing blanks, because Qt counts them
//   when it centres or right-aligns a line and would push the visible text
//   to the left.
// Format characters (bidirectional controls among them) stay, for the
// text's layout; see withOverridesApplied() for the preview.
QString displayText(const QString& value);

// A text written across lines as one flowing text: every run of blanks and
// line breaks becomes one blank, an empty line (or one of blanks only) ends
// a paragraph, and blanks at the start and end of a paragraph go.
QString collapseBlanks(const QString& value);

} // namespace report
