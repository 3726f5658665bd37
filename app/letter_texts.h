#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace app {

// The letter's own texts as the window definition holds them, for letters
// made without the window: the letter window's definitions applied to a
// window that is never shown, so that its hidden holders have their widths
// and fonts, and the document list composed from them by the print
// command's own code. Needs a QApplication.
class LetterTexts {
public:
    // A document the letter can ask for: its check box's text, and a Latin
    // key that stays when the text changes (the box's name without "CB",
    // in small letters: CBrod is "rod").
    struct Document {
        QString key;
        QString shortName;
    };

    LetterTexts();
    ~LetterTexts();
    LetterTexts(const LetterTexts&) = delete;
    LetterTexts& operator=(const LetterTexts&) = delete;

    // In the order the letter lists them.
    const std::vector<Document>& documents() const { return documents_; }

    // The lines of the letter's document list with the documents at these
    // indexes into documents() ticked and this free text typed into the
    // free-text box once "Редактировать" has widened it: the text breaks
    // where the widened box breaks it.
    QStringList documentLines(const std::vector<int>& ticked, const QString& freeText) const;

    // The free-text box's face and the width its lines break at, for a box
    // elsewhere that is to break them in the same places.
    QFont freeTextFont() const;
    int freeTextWidth() const;

private:
    std::unique_ptr<QWidget> window_;
    std::vector<Document> documents_;
};

} // namespace app
