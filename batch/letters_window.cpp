/*
 * Turns the text of a list into a plan of letters, counts the pages of each letter and hands the
 * lot to a modal preview. A check or a preview enters through start(), which makes a new planner
 * and sets the stepper going; from then on step() does a short slice of whichever pass pass_
 * names. When the lookup ends, lookedUp() either stops there or moves on to composing, and
 * composed() opens the preview. The planner outlives its pass: the register is written from its
 * plan, so whether planner_ is null decides if the register can be saved.
 */
#include "batch/letters_window.h"

#include "app/message_boxes.h"
#include "batch/card_lookup.h"
#include "batch/letter_plan.h"
#include "batch/letter_register.h"
#include "batch/letters_source.h"
#include "common/error.h"
#include "letter/letter_pages.h"
#include "report/page_builder.h"
#include "report/preview_dialog.h"
#include "report/project_loader.h"
#include "report/system_settings.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScrollBar>

namespace batch {
namespace {

// How long one bit of work may keep the window from its events.
constexpr int sliceMs = 30;
constexpr int documentRows = 3; // the boxes stand in two columns of three, as in the letter window

} // namespace

LettersWindow::LettersWindow(const app::Locations& locations, QWidget* parent) : QWidget(parent), locations_(locations)
{
    // Must come first: it creates the widgets that the calls and connections below use.
    setupUi(this);
    placeDocumentBoxes();
    shapeFreeTextBox();
    // With an interval of zero the timer fires each time the event loop has dealt with what is
    // waiting, so clicks and repaints get their turn between two slices.
    stepper_.setInterval(0);
    connect(&stepper_, &QTimer::timeout, this, &LettersWindow::step);
    connect(openList, &QPushButton::clicked, this, &LettersWindow::openListFile);
    connect(check, &QPushButton::clicked, this, [this] { start(false); });
    connect(preview, &QPushButton::clicked, this, [this] { start(true); });
    connect(cancel, &QPushButton::clicked, this, &LettersWindow::cancelPass);
    connect(saveRegister, &QPushButton::clicked, this, &LettersWindow::saveRegisterFile);
    // What was looked up no longer says how the list stands.
    connect(listEdit, &QPlainTextEdit::textChanged, this, [this] { saveRegister->setEnabled(false); });
}

// Defined here and not in the header, where the types held by the unique_ptr members are only
// declared: deleting them needs their full definitions.
LettersWindow::~LettersWindow() = default;

// Reads a text kept as a property of the window. A name that does not exist gives an empty string
// and no error, so a mistyped one shows up only as a blank text.
QString LettersWindow::text(const char* property) const
{
    return this->property(property).toString();
}

// The letter window's boxes, in its order, with its texts: a column of
// three, then the next.
void LettersWindow::placeDocumentBoxes()
{
    // The cast is not checked: the form has to give documentsBox a grid layout.
    auto* grid = static_cast<QGridLayout*>(documentsBox->layout());
    QWidget* before = freeTextArea;
    const auto& documents = texts_.documents();
    for (std::size_t i = 0; i < documents.size(); ++i) {
        auto* box = new QCheckBox(documents[i].shortName, documentsBox);
        box->setObjectName(QStringLiteral("document_%1").arg(documents[i].key));
        // Row is the remainder, column the quotient: index 4 goes to row 1, column 1, the middle
        // of the second column.
        grid->addWidget(box, int(i) % documentRows, int(i) / documentRows);
        // A box's place in boxes_ is its document's index in texts_.documents(); tickedDocuments()
        // relies on this.
        boxes_.push_back(box);
    }
    // In the tab order after the list, before the free text.
    before = openList;
    for (QCheckBox* box : boxes_) {
        setTabOrder(before, box);
        before = box;
    }
    setTabOrder(before, freeText);
}

// The box breaks its lines where the letter will: the free-text box's face
// and width, with nothing of a frame or margin taken from the width.
void LettersWindow::shapeFreeTextBox()
{
    freeText->setFont(texts_.freeTextFont());
    freeText->document()->setDocumentMargin(0);
    freeText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The frame is added on both sides so that the text keeps its full width. The height is four
    // lines: with a line spacing of 16 and a frame of 1 that makes 66. The font must be set before
    // this, as the metrics come from it.
    freeText->setFixedSize(texts_.freeTextWidth() + 2 * freeText->frameWidth(),
                           freeText->fontMetrics().lineSpacing() * 4 + 2 * freeText->frameWidth());
    // Leaves room below the box for the horizontal scroll bar, which would otherwise cover the
    // last line when the window is narrower than the box.
    freeTextArea->setFixedHeight(freeText->height() + freeTextArea->horizontalScrollBar()->sizeHint().height());
}

void LettersWindow::openListFile()
{
    const QString path
        = QFileDialog::getOpenFileName(this, openList->text().remove(u'&').remove(u'…'), QString(), text("listFilter"));
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        app::showMessage(text("unreadableText").arg(path));
        return;
    }
    const QByteArray bytes = file.readAll();
    // Any other file goes into the box whole, as decoded text, and is split into lines only when
    // start() reads the box.
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        listEdit->setPlainText(decodeText(bytes).text);
        return;
    }
    // A table: its first column, one number a line, as the window reads them.
    try {
        const CaseList table = readCaseList(bytes, {true, QString(), std::nullopt});
        QStringList lines;
        for (const ListLine& line : table.lines)
            lines << (line.kind == ListLine::Kind::CaseNumber ? QString::number(line.caseNumber) : line.text);
        // Reached only if the whole table could be read; after an error the box keeps its former
        // list.
        listEdit->setPlainText(lines.join(u'\n'));
    } catch (const common::Error& error) {
        app::showMessage(error.message());
    }
}

// Gives the indexes of the ticked boxes in ascending order, not their keys.
std::vector<int> LettersWindow::tickedDocuments() const
{
    std::vector<int> ticked;
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (boxes_[i]->isChecked())
            ticked.push_back(int(i));
    }
    return ticked;
}

// Opens the lookup at first need and keeps it for later passes. After a failure cards_ stays null,
// so the next start tries again.
bool LettersWindow::ensureCards()
{
    if (cards_)
        return true;
    try {
        cards_ = std::make_unique<CardLookup>(locations_.database);
        return true;
    } catch (const common::Error& error) {
        app::showStandardError(error.message());
        return false;
    }
}

// Read at the first letters and kept, as the letter window keeps it.
bool LettersWindow::ensureProject()
{
    if (project_)
        return true;
    try {
        project_ = std::make_unique<report::Project>(report::loadProjectFile(locations_.reportProject));
        return true;
    } catch (const common::Error& error) {
        app::showStandardError(error.message());
        return false;
    }
}

void LettersWindow::start(bool thenPreview)
{
    // A second start would replace the planner while the running pass still works on it.
    if (pass_ != Pass::Idle)
        return;
    list_ = readCaseList(listEdit->toPlainText().toUtf8(), {});
    listing->clear();
    counts->clear();
    saveRegister->setEnabled(false);
    if (list_.lines.empty()) {
        app::showMessage(text("emptyListText"));
        return;
    }
    // The project is loaded only when letters are wanted, so a mere check works without it.
    if ((thenPreview && !ensureProject()) || !ensureCards())
        return;
    thenPreview_ = thenPreview;
    planner_ = std::make_unique<LetterPlanner>(list_, *cards_);
    showPass(Pass::LookingUp, "lookingUpText", planner_->total());
}

// The one place where pass_ changes, which keeps the controls and the timer in step with it. For
// Idle the format and total are not looked at, so callers may pass null and 0.
void LettersWindow::showPass(Pass pass, const char* format, int total)
{
    pass_ = pass;
    const bool running = pass != Pass::Idle;
    for (QWidget* w : std::initializer_list<QWidget*>{listEdit, openList, documentsBox, freeText, duplex, check,
                                                      saveRegister, preview, closeButton})
        w->setEnabled(!running);
    progress->setVisible(running);
    cancel->setVisible(running);
    if (!running) {
        stepper_.stop();
        // The loop above has enabled this button along with the rest; without a plan it is
        // switched off again. Callers that give up a plan must therefore reset planner_ before
        // they come here.
        saveRegister->setEnabled(planner_ != nullptr);
        return;
    }
    // A range from 0 to 0 would turn the bar into an endless busy sign, hence at least 1.
    progress->setRange(0, std::max(1, total));
    progress->setValue(0);
    progress->setFormat(text(format));
    // The control that had the focus may just have been disabled; from Cancel, Esc still reaches
    // keyPressEvent().
    cancel->setFocus();
    stepper_.start();
}

void LettersWindow::step()
{
    if (pass_ == Pass::LookingUp)
        lookUpSome();
    else if (pass_ == Pass::Composing)
        composeSome();
}

void LettersWindow::lookUpSome()
{
    QElapsedTimer slice;
    slice.start();
    try {
        // The time is checked before each item, not during it, so a slice may overrun by one item:
        // at 8 ms apiece the fourth starts at 24 ms and the slice ends at 32.
        while (!planner_->atEnd() && slice.elapsed() < sliceMs)
            planner_->next();
    } catch (const common::Error& error) {
        // Dropped before fail(), whose showPass() would otherwise offer the register of a
        // half-finished plan.
        planner_.reset();
        fail(error.message());
        return;
    }
    progress->setValue(planner_->done());
    if (planner_->atEnd())
        lookedUp();
}

// Listeners of listChecked are called while pass_ is still LookingUp and the controls are still
// disabled.
void LettersWindow::lookedUp()
{
    showCounts();
    Q_EMIT listChecked();
    if (!thenPreview_) {
        showPass(Pass::Idle, nullptr, 0);
        return;
    }
    if (planner_->plan().letters.empty()) {
        showPass(Pass::Idle, nullptr, 0);
        app::showMessage(text("noLettersText"));
        return;
    }
    // The ticks and the free text are read only now, but they are those of the moment of the
    // start, since their controls have been disabled since then.
    pages_ = std::make_unique<letter::LetterPages>(*project_,
                                                   texts_.documentLines(tickedDocuments(), freeText->toPlainText()));
    letterPages_.clear();
    showPass(Pass::Composing, "composingText", int(planner_->plan().letters.size()));
}

// Each letter built to know its pages, then let go: the preview builds
// again the few it shows.
void LettersWindow::composeSome()
{
    // The size of letterPages_ is also the index of the next letter to build, so entry i holds the
    // page count of letter i.
    const std::vector<PlannedLetter>& letters = planner_->plan().letters;
    QElapsedTimer slice;
    slice.start();
    try {
        while (letterPages_.size() < letters.size() && slice.elapsed() < sliceMs)
            letterPages_.push_back(pages_->pagesFor(letters[letterPages_.size()].pensioner).pageCount());
    } catch (const common::Error& error) {
        // Here the planner stays: the lookup was complete, so its counts remain and the register
        // can still be saved.
        fail(error.message());
        return;
    }
    progress->setValue(int(letterPages_.size()));
    if (letterPages_.size() == letters.size())
        composed();
}

void LettersWindow::composed()
{
    // The pass has to end before exec() below runs its own event loop: a stepper still going would
    // find all letters done and open another preview.
    showPass(Pass::Idle, nullptr, 0);
    report::SystemSettings settings;
    settings.duplex = duplex->isChecked();
    auto source = std::make_shared<LettersSource>(planner_->plan(), *pages_, letterPages_, settings.duplex);
    report::PreviewDialog dialog(source, settings, this);
    dialog.setProposedFileName(text("proposedPdfName"));
    // A reference into the planner, not a copy, so that the marks and page counts set below reach
    // the register.
    LetterPlan& plan = planner_->plan();
    const auto made = [&plan] {
        // A letter's outcome is the index of its line in the plan: with outcome 3, it is lines[3]
        // that gets marked. Printing and saving as PDF count alike, and either marks all the
        // letters.
        for (const PlannedLetter& letter : plan.letters)
            plan.lines[std::size_t(letter.outcome)].made = true;
    };
    connect(&dialog, &report::PreviewDialog::printed, this, made);
    connect(&dialog, &report::PreviewDialog::savedPdf, this, made);
    connect(&dialog, &report::PreviewDialog::shown, this, [this, &dialog] { Q_EMIT previewShown(&dialog); });
    dialog.exec();
    // Page counts are entered once the preview is closed, whether or not anything was printed.
    for (std::size_t i = 0; i < plan.letters.size(); ++i)
        plan.lines[std::size_t(plan.letters[i].outcome)].pages = letterPages_[i];
    preview->setFocus();
}

// Serves both the Cancel button and Esc. Stopped while composing, the finished lookup is kept with
// its counts and register.
void LettersWindow::cancelPass()
{
    if (pass_ == Pass::Idle)
        return;
    if (pass_ == Pass::LookingUp)
        planner_.reset(); // half a list looked up says nothing of the list
    showPass(Pass::Idle, nullptr, 0);
    if (!planner_)
        counts->clear();
    preview->setFocus();
}

void LettersWindow::fail(const QString& message)
{
    showPass(Pass::Idle, nullptr, 0);
    app::showStandardError(message);
}

void LettersWindow::showCounts()
{
    const LetterPlan& plan = planner_->plan();
    // Each arg() fills the lowest numbered place still open, so the order of these values must
    // match the numbering in countsText.
    counts->setText(text("countsText")
                        .arg(plan.letters.size())
                        .arg(plan.count(LineOutcome::Kind::NoCard))
                        .arg(plan.sharedCount())
                        .arg(plan.count(LineOutcome::Kind::Repeated))
                        .arg(plan.count(LineOutcome::Kind::NotACaseNumber)));
    listing->clear();
    for (const LineOutcome& line : plan.lines) {
        // Lines with a letter of their own and nobody sharing it need no attention; the listing
        // shows the rest.
        if (line.kind == LineOutcome::Kind::Letter && line.sharedWith.isEmpty())
            continue;
        const QString number = line.caseNumber >= 0 ? QString::number(line.caseNumber) : line.text;
        // Number and outcome go in by one call, since the number may be raw text from the list:
        // with separate calls a "%3" in it would be taken for a place to fill.
        listing->addItem(text("lineText").arg(line.line).arg(number, plannedText(line)));
    }
}

void LettersWindow::saveRegisterFile()
{
    // The plan written is the one last looked up, with any marks and page counts that composed()
    // has put in it.
    if (!planner_)
        return;
    const QString path = QFileDialog::getSaveFileName(this, saveRegister->text().remove(u'&').remove(u'…'),
                                                      text("registerName"), text("registerFilter"));
    if (path.isEmpty())
        return;
    try {
        writeRegister(planner_->plan(), path);
    } catch (const common::Error& error) {
        app::showStandardError(error.message());
    }
}

// Esc stops what runs; Enter where no control takes it clicks the default
// button, as in a dialog (the list and the free text take it for a new line).
void LettersWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && pass_ != Pass::Idle) {
        cancelPass();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries the keypad modifier, so that one is ignored; with Ctrl,
    // Shift or Alt the key goes on to the base class. During a pass the button is disabled and
    // Enter does not click it.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && preview->isEnabled()) {
        preview->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace batch
