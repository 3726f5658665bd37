#pragma once

#include "app/letter_texts.h"
#include "app/locations.h"
#include "batch/case_list.h"
#include "ui_letters_window.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QDialog;

namespace letter {
class LetterPages;
}
namespace report {
struct Project;
}

namespace batch {

class CardLookup;
class LetterPlanner;

// "Письма по списку": the operator's window for the same letter to every
// pensioner of a list. The list is pasted or opened, the documents ticked
// (the letter window's own six, with their texts) and the free text typed
// into a box as wide as the letter's; "Проверить список" looks the numbers
// up and says how many have a letter, and which lines do not; "Просмотр и
// печать" composes every letter and opens them in the report preview, from
// which they print or are saved as PDF. Looking up and composing run bit by
// bit between the window's events, with a progress bar and Cancel.
class LettersWindow : public QWidget, public Ui::LettersWindow {
    Q_OBJECT
public:
    explicit LettersWindow(const app::Locations& locations = app::Locations::fixed(), QWidget* parent = nullptr);
    ~LettersWindow() override;

    const std::vector<QCheckBox*>& documentBoxes() const { return boxes_; }
    // The list as the window last read it.
    const CaseList& caseList() const { return list_; }

Q_SIGNALS:
    // The numbers have been looked up and the counts are shown.
    void listChecked();
    void previewShown(QDialog* preview);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Pass { Idle, LookingUp, Composing };

    void placeDocumentBoxes();
    void shapeFreeTextBox();
    void openListFile();
    void start(bool thenPreview);
    void step();
    void lookUpSome();
    void composeSome();
    void lookedUp();
    void composed();
    void cancelPass();
    void showPass(Pass pass, const char* format, int total);
    void showCounts();
    void saveRegisterFile();
    bool ensureProject();
    bool ensureCards();
    QString text(const char* property) const;
    std::vector<int> tickedDocuments() const;
    void fail(const QString& message);

    app::Locations locations_;
    app::LetterTexts texts_;
    std::vector<QCheckBox*> boxes_;
    std::unique_ptr<report::Project> project_;
    std::unique_ptr<CardLookup> cards_;
    CaseList list_;
    std::unique_ptr<LetterPlanner> planner_;
    std::unique_ptr<letter::LetterPages> pages_;
    std::vector<int> letterPages_;
    QTimer stepper_;
    Pass pass_ = Pass::Idle;
    bool thenPreview_ = false;
};

} // namespace batch
