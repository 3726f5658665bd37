/*
 * Keeps the lines in the memo's own document, which must outlive this object. Every append ends in
 * a line break, so there is one paragraph more than lines, and counting and reading rely on that.
 */
#include "letter/document_list.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace letter {

DocumentList::DocumentList(QPlainTextEdit* holder) : holder_(holder)
{
    holder_->clear();
}

void DocumentList::append(const QStringList& lines)
{
    // Without this, no lines would still insert a line break, that is, one empty line.
    if (lines.isEmpty())
        return;
    QTextCursor end(holder_->document());
    end.movePosition(QTextCursor::End);
    end.insertText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void DocumentList::clear()
{
    holder_->clear();
}

// The paragraph after the last line break is always there and always empty.
int DocumentList::count() const
{
    return holder_->document()->blockCount() - 1;
}

QString DocumentList::line(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return holder_->document()->findBlockByNumber(index).text();
}

QStringList DocumentList::lines() const
{
    QStringList lines;
    lines.reserve(count());
    // Stops before the last paragraph, the one that is no line.
    for (QTextBlock block = holder_->document()->begin(); block.next().isValid(); block = block.next())
        lines << block.text();
    return lines;
}

} // namespace letter
