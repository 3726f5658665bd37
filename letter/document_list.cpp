#include "letter/document_list.h"

#include <QPlainTextEdit>

namespace letter {

void DocumentList::append(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (lines_.isEmpty())
            holder_->setPlainText(line);
        else
            holder_->appendPlainText(line);
        lines_ << line;
    }
}

void DocumentList::clear()
{
    lines_.clear();
    holder_->clear();
}

} // namespace letter
