/*
 * Splits text at line breaks and has QTextLayout wrap each paragraph to a width; layoutLines()
 * takes font and width from the caller, memoLines() reads them from the widget.
 */
#include "letter/memo_lines.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

namespace letter {
namespace {

void appendParagraphLines(const QString& paragraph, const QFont& font, const QTextOption& option, qreal width,
                          QStringList& lines)
{
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    // An empty paragraph still yields one line, of length 0.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width settles where the line ends, so it must be set before textLength() and the
        // next createLine().
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
}

QStringList layoutWith(const QString& text, const QFont& font, QTextOption option, qreal width)
{
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    // "a\n\n" splits into "a", "" and ""; dropping only the last keeps the blank line.
    if (paragraphs.last().isEmpty())
        paragraphs.removeLast(); // nothing after the final line break; an empty text gives no line
    QStringList lines;
    for (const QString& paragraph : std::as_const(paragraphs))
        appendParagraphLines(paragraph, font, option, width, lines);
    return lines;
}

} // namespace

QStringList layoutLines(const QString& text, const QFont& font, qreal width)
{
    return layoutWith(text, font, QTextOption(), width);
}

qreal memoTextWidth(const QPlainTextEdit* memo)
{
    // A width of 200, frame 1 and margin 4 leave 200 - 2 - 8 = 190.
    return memo->width() - 2 * memo->frameWidth() - 2 * memo->document()->documentMargin();
}

QStringList memoLines(const QPlainTextEdit* memo)
{
    return layoutWith(memo->toPlainText(), memo->font(), memo->document()->defaultTextOption(), memoTextWidth(memo));
}

} // namespace letter
