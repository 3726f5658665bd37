/*
 * Applies the letter window's definitions to a window kept in memory and reads texts, fonts and
 * line breaks from its controls. The constructor notes the documents' keys and names and widens
 * the free-text box. documentLines then fills in that same window and composes the list from it,
 * so each call overwrites the input of the one before.
 */
#include "app/letter_texts.h"

#include "app/definition_fonts.h"
#include "app/free_text_width.h"
#include "app/window_definition.h"
#include "letter/document_composer.h"
#include "letter/document_list.h"
#include "ui_tfm_exampl.h"
#include "ui_tfm_kolm.h"

#include <QAbstractButton>
#include <QPlainTextEdit>

#include <algorithm>

namespace app {
namespace {

// The letter window's two definitions, as the main window applies them.
std::unique_ptr<QWidget> definedWindow()
{
    registerDefinitionResources();
    auto window = std::make_unique<QWidget>();
    {
        // The inner block ends the font handling, which sends the font changes still held back,
        // before the definition is finished.
        const DefinitionFonts fonts(window.get());
        Ui::TfmExampl().setupUi(window.get());
        // Generated setupUi code names the window only if it has no name yet; clearing it lets the
        // second definition set its own.
        window->setObjectName(QString());
        Ui::TFmkolm().setupUi(window.get());
    }
    finishWindowDefinition(window.get());
    return window;
}

QPlainTextEdit* memo(const QWidget* window, const char* name)
{
    auto* found = window->findChild<QPlainTextEdit*>(QLatin1String(name));
    if (!found)
        qFatal("Window definition: no memo %s", name);
    return found;
}

QString keyOf(const QAbstractButton* box)
{
    QString name = box->objectName();
    if (name.startsWith(QLatin1String("CB")))
        name.remove(0, 2);
    return name.toLower();
}

} // namespace

LetterTexts::LetterTexts() : window_(definedWindow())
{
    for (const letter::DocumentSources::Document& document : documentsOf(window_.get()))
        documents_.push_back({keyOf(document.box), document.box->text()});
    QPlainTextEdit* freeText = memo(window_.get(), "Mem");
    freeText->resize(widenedFreeTextWidth, freeText->height());
}

// Defined here because unique_ptr needs the complete QWidget to delete it, and the header only
// declares it.
LetterTexts::~LetterTexts() = default;

QStringList LetterTexts::documentLines(const std::vector<int>& ticked, const QString& freeText) const
{
    const std::vector<letter::DocumentSources::Document> documents = documentsOf(window_.get());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        auto* box = const_cast<QAbstractButton*>(documents[i].box);
        // Each box is set, ticked or not, so no tick stays from an earlier call; an index outside
        // the list matches no box.
        box->setChecked(std::find(ticked.begin(), ticked.end(), int(i)) != ticked.end());
    }
    QPlainTextEdit* freeTextBox = memo(window_.get(), "Mem");
    freeTextBox->setPlainText(freeText);
    letter::DocumentList lines(memo(window_.get(), "MemBox"));
    letter::composeDocumentList({documents, freeTextBox, memo(window_.get(), "Mins")}, lines);
    return lines.lines();
}

QFont LetterTexts::freeTextFont() const
{
    return memo(window_.get(), "Mem")->font();
}

int LetterTexts::freeTextWidth() const
{
    return memo(window_.get(), "Mem")->width();
}

} // namespace app
