#pragma once

#include <vector>

class QAbstractButton;
class QPlainTextEdit;
class QWidget;

namespace letter {

class DocumentList;

// Where the letter's lines come from: each document's check box with the
// hidden label or memo that holds its text, in the order of the boxes'
// columns on screen; the operator's free text; the signature block.
struct DocumentSources {
    struct Document {
        const QAbstractButton* box;
        const QWidget* text;
    };
    std::vector<Document> documents;
    const QPlainTextEdit* freeText;
    const QPlainTextEdit* signature;
};

// Appends the ticked documents' texts, then every line of the free text,
// then the signature block. Reads the texts from the window at this
// moment, so a text changed in the window definition changes the letter.
void composeDocumentList(const DocumentSources& sources, DocumentList& list);

} // namespace letter
