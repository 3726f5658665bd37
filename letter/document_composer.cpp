/*
 * Gathers the letter's lines from the live widgets into the list, in the order of the sources. It
 * only appends, so a second run without clearing the list doubles the letter.
 */
#include "letter/document_composer.h"

#include "letter/document_list.h"
#include "letter/memo_lines.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

namespace letter {
namespace {

// A label gives one line, its caption; a memo its displayed lines.
QStringList linesOf(const QWidget* holder)
{
    // A label with no text still gives one line, an empty one.
    if (const auto* label = qobject_cast<const QLabel*>(holder))
        return {label->text()};
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(holder))
        return memoLines(memo);
    // Any other widget, or none, adds nothing, since append() ignores an empty list.
    return {};
}

} // namespace

void composeDocumentList(const DocumentSources& sources, DocumentList& list)
{
    for (const DocumentSources::Document& document : sources.documents) {
        if (document.box->isChecked())
            list.append(linesOf(document.text));
    }
    list.append(memoLines(sources.freeText));
    list.append(memoLines(sources.signature));
}

} // namespace letter
