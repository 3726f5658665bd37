#pragma once

#include <QStringList>

class QFont;
class QPlainTextEdit;

namespace letter {

// The lines of a text as a memo of this font and inner width lays it out:
// words wrap after the last blank that fits, a word wider than the memo
// is broken inside, a line break always ends a line, a final line break
// gives no empty line after it, and blanks stay where they are.
QStringList layoutLines(const QString& text, const QFont& font, qreal width);

// The width a memo gives its text: the widget's width less its frame and
// the document margin on both sides.
qreal memoTextWidth(const QPlainTextEdit* memo);

// A memo's lines as it shows them at its width and font. Works for memos
// that were never shown, which Qt does not lay out by itself.
QStringList memoLines(const QPlainTextEdit* memo);

} // namespace letter
