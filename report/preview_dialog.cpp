/*
 * Runs a report preview window: pages in the middle, a tool bar above and a line below telling how
 * the last print or save ended. The constructor taking a page list wraps it in a PageListSource
 * and delegates, so display, printing and saving share one page source. Navigation goes through
 * goToPage and stepwise zoom through zoomBy; both change the view, then call updateControls to
 * copy its page and zoom back into the bar. The view also triggers updateControls through
 * previewChanged. Construction has a fixed order: layout and view first, then the bar, then
 * sizing, which measures both.
 */
#include "report/preview_dialog.h"

#include "report/file_name_pattern.h"
#include "report/navigation_glyphs.h"
#include "report/page_source.h"
#include "report/page_view.h"
#include "report/pdf_book.h"
#include "report/print_with_status.h"
#include "report/report_error.h"
#include "report/save_folder.h"
#include "report/toolbar_overflow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace report {
namespace {

// The check ignores case, so "a.PDF" stays as it is, while "report.v2" becomes "report.v2.pdf".
QString withPdfSuffix(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

// What stays on the bar longest when the window is narrow.
enum Priority { FitZoom = 1, Zoom, Navigation, Save, Print };

// One wheel notch; finer wheels and touchpads send parts of it.
constexpr int wheelNotch = 120;

} // namespace

PreviewDialog::PreviewDialog(std::shared_ptr<const PageList> pages, const SystemSettings& settings, QWidget* parent)
    : PreviewDialog(std::make_shared<PageListSource>(std::move(pages)), settings, parent)
{
}

// The page source must not be null: addNavigation asks it for the page count during construction.
// The settings are copied, so later changes to the caller's object do not reach an open preview.
PreviewDialog::PreviewDialog(std::shared_ptr<PageSource> pages, const SystemSettings& settings, QWidget* parent)
    : QDialog(parent,
              Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                  | Qt::WindowCloseButtonHint),
      pages_(std::move(pages)), settings_(settings), preview_(nullptr)
{
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(settings_.titlePreview);
    preview_ = new PageView(pages_, this);
    preview_->setObjectName(QStringLiteral("previewWidget"));
    // The setting is a percentage and the view takes a factor: 75 becomes 0.75.
    preview_->setZoomFactor(settings_.previewZoom / 100.0);
    // Connected after the starting zoom is set, because updateControls uses the spin box and the
    // zoom label, and buildToolBar has yet to create them.
    connect(preview_, &PageView::previewChanged, this, &PreviewDialog::updateControls);
    // A scroll area receives wheel events through its viewport, so the filter sits there to see
    // them before the pages scroll.
    preview_->view()->viewport()->installEventFilter(this);

    // Must exist before buildToolBar, which adds the bar through layout(). The order of adding
    // gives the order on screen, and the stretch of 1 hands spare height to the pages.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(preview_, 1);
    addOutcomeLine();
    updateControls();
    resizeToShowPage();
}

QString PreviewDialog::proposedFileName() const
{
    // A name that was set is returned unchanged; only the job title goes through safeFileName.
    // "report" steps in when nothing is left of the title, so the result is never empty.
    if (!proposedName_.isEmpty())
        return proposedName_;
    const QString title = safeFileName(settings_.printerTitle);
    return title.isEmpty() ? QStringLiteral("report") : title;
}

// At the starting zoom the page's width fits without a horizontal scroll bar
// whenever the screen is wide enough; the height takes most of the screen.
void PreviewDialog::resizeToShowPage()
{
    const QScreen* screen = this->screen();
    QGraphicsView* view = preview_->view();
    if (!screen)
        return;
    // The view's transform holds the zoom, so this is the size of the scene in screen pixels at
    // the current zoom.
    const QRectF pages = view->transform().mapRect(view->sceneRect());
    const int frame = 2 * view->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    const QSize available = screen->availableSize();
    const int chrome = bar_->sizeHint().height(); // the line under the pages shows only after a print
    const int pagesHeight = int(std::ceil(pages.height())) + frame;
    // With 1000 px of screen height, a 40 px bar and 1202 px of pages, the height is min(1242,
    // 900) = 900. That leaves 860 px for the pages, so a vertical scroll bar will be needed.
    const int height = std::min(chrome + pagesHeight, available.height() * 9 / 10);
    const bool verticalBar = pagesHeight > height - chrome;
    // The vertical scroll bar takes its room from the page's width. Unless it is added here, it
    // would cut into the page and bring up a horizontal bar as well.
    const int width = int(std::ceil(pages.width())) + frame + (verticalBar ? scrollBar : 0) + 1;
    resize(std::min(width, available.width()), height);
}

void PreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Sent on every show event, so hiding and showing the dialog again makes listeners hear it
    // again.
    Q_EMIT shown();
}

// Ctrl with the wheel zooms, as in other viewers; the plain wheel scrolls.
bool PreviewDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QDialog::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return QDialog::eventFilter(watched, event);
    // Parts of a notch add up across events: deltas of 50, 50 and 50 give no step, no step, then
    // one step with 30 kept. Division truncates towards zero, so scrolling the other way mirrors
    // this: -150 gives -1 and keeps -30.
    wheelAngle_ += wheel->angleDelta().y();
    const int steps = wheelAngle_ / wheelNotch;
    wheelAngle_ -= steps * wheelNotch;
    if (steps != 0)
        zoomBy(steps);
    // Consumed even when no full step has built up; otherwise the pages would scroll while Ctrl is
    // held.
    return true;
}

// The bar and its overflow helper come first because the add methods use both. The order of the
// calls is the order of the items from left to right.
void PreviewDialog::buildToolBar()
{
    bar_ = new QToolBar(this);
    bar_->setObjectName(QStringLiteral("previewToolBar"));
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout()->addWidget(bar_);
    overflow_ = new ToolBarOverflow(bar_);
    addOutputButtons();
    addNavigation();
    addZoom();
    overflow_->addMoreButton();
    addCloseButton();
}

void PreviewDialog::addOutputButtons()
{
    // When printing is not allowed, print_ stays null: there is no button and no Ctrl+P, and
    // printAction() returns null.
    if (settings_.options.allowPrintFromPreview) {
        print_ = addAction(QStringLiteral("Печать"), themeIcon("document-print"), {QKeySequence::Print});
        connect(print_, &QAction::triggered, this, &PreviewDialog::printNow);
        overflow_->addGroup({addButton(print_, Qt::ToolButtonTextBesideIcon)}, {print_}, Print);
    }
    savePdf_ = addAction(QStringLiteral("Сохранить в PDF"), themeIcon("document-save-as"), {QKeySequence::Save});
    connect(savePdf_, &QAction::triggered, this, &PreviewDialog::saveAsPdf);
    overflow_->addGroup({addButton(savePdf_, Qt::ToolButtonTextBesideIcon), bar_->addSeparator()}, {savePdf_}, Save);
}

void PreviewDialog::addNavigation()
{
    QAction* first = addAction(QStringLiteral("Первая страница"), navigationIcon(NavigationGlyph::First),
                               {QKeySequence(Qt::CTRL | Qt::Key_Home)});
    QAction* previous = addAction(QStringLiteral("Предыдущая страница"), navigationIcon(NavigationGlyph::Previous),
                                  {QKeySequence(Qt::Key_PageUp)});
    QAction* next = addAction(QStringLiteral("Следующая страница"), navigationIcon(NavigationGlyph::Next),
                              {QKeySequence(Qt::Key_PageDown)});
    QAction* last = addAction(QStringLiteral("Последняя страница"), navigationIcon(NavigationGlyph::Last),
                              {QKeySequence(Qt::CTRL | Qt::Key_End)});
    pageNumber_ = new QSpinBox(bar_);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setToolTip(QStringLiteral("Номер страницы"));
    // With no pages the range is still 1 to 1. The count is read once here, for the range and for
    // the label; updateControls does not refresh it.
    pageNumber_->setRange(1, std::max(1, pages_->pageCount()));
    pageCount_ = new QLabel(QStringLiteral(" из %1 ").arg(pages_->pageCount()), bar_);
    const QList<QAction*> items = {addButton(first, Qt::ToolButtonIconOnly),
                                   addButton(previous, Qt::ToolButtonIconOnly),
                                   bar_->addWidget(pageNumber_),
                                   bar_->addWidget(pageCount_),
                                   addButton(next, Qt::ToolButtonIconOnly),
                                   addButton(last, Qt::ToolButtonIconOnly),
                                   bar_->addSeparator()};
    overflow_->addGroup(items, {first, previous, next, last}, Navigation);
    connect(first, &QAction::triggered, this, [this] { goToPage(1); });
    // No check for the ends is needed: on page 1 this asks for page 0, and goToPage clamps it back
    // to 1.
    connect(previous, &QAction::triggered, this, [this] { goToPage(preview_->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { goToPage(preview_->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { goToPage(preview_->pageCount()); });
    // valueChanged also fires when code sets the value, which is why updateControls blocks the
    // spin box's signals.
    connect(pageNumber_, &QSpinBox::valueChanged, this, &PreviewDialog::goToPage);
}

void PreviewDialog::addZoom()
{
    // Without an icon theme the buttons show these short texts instead.
    zoomOut_ = addAction(QStringLiteral("Уменьшить"), themeIcon("zoom-out"), {QKeySequence::ZoomOut});
    zoomOut_->setIconText(QStringLiteral("−"));
    // Ctrl+= spares the Shift key on keyboards where plus is the shifted equals sign. The standard
    // sequence stays first because addAction puts the first one into the tool tip.
    zoomIn_ = addAction(QStringLiteral("Увеличить"), themeIcon("zoom-in"),
                        {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomIn_->setIconText(QStringLiteral("+"));
    QAction* fitWidth = addAction(QStringLiteral("По ширине страницы"), themeIcon("zoom-fit-width"), {});
    fitWidth->setIconText(QStringLiteral("По ширине"));
    QAction* fitPage = addAction(QStringLiteral("Страница целиком"), themeIcon("zoom-fit-best"), {});
    fitPage->setIconText(QStringLiteral("Целиком"));
    zoom_ = new QLabel(bar_);
    zoom_->setObjectName(QStringLiteral("zoomPercent"));
    zoom_->setToolTip(QStringLiteral("Масштаб"));
    // As wide as its widest figure, so that the buttons after it stay put.
    zoom_->setAlignment(Qt::AlignCenter);
    zoom_->setMinimumWidth(zoom_->fontMetrics().horizontalAdvance(QStringLiteral(" 0000 % ")));
    overflow_->addGroup({addButton(zoomOut_, Qt::ToolButtonIconOnly), bar_->addWidget(zoom_),
                         addButton(zoomIn_, Qt::ToolButtonIconOnly)},
                        {zoomOut_, zoomIn_}, Zoom);
    overflow_->addGroup({addButton(fitWidth, Qt::ToolButtonIconOnly), addButton(fitPage, Qt::ToolButtonIconOnly)},
                        {fitWidth, fitPage}, FitZoom);
    connect(zoomIn_, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(zoomOut_, &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(fitWidth, &QAction::triggered, preview_, &PageView::fitToWidth);
    connect(fitPage, &QAction::triggered, preview_, &PageView::fitInView);
    // Fitting goes straight to the view and bypasses zoomBy. These connections are made after the
    // fitting ones and so run after them, when the new zoom can be read.
    for (QAction* action : {fitWidth, fitPage})
        connect(action, &QAction::triggered, this, &PreviewDialog::updateControls);
}

// At the right end, whatever the width.
void PreviewDialog::addCloseButton()
{
    // An empty widget that takes all the spare width and so pushes the close button to the right
    // edge.
    auto* spring = new QWidget(bar_);
    spring->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar_->addWidget(spring);
    QAction* close = addAction(QStringLiteral("Закрыть"), themeIcon("window-close"), {});
    // No shortcut is registered because QDialog handles Escape itself; the tool tip from addAction
    // is replaced to mention the key.
    close->setToolTip(QStringLiteral("Закрыть просмотр (Esc)"));
    addButton(close, Qt::ToolButtonTextBesideIcon);
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

// Where the last print or PDF went, so that nobody prints twice to be sure.
void PreviewDialog::addOutcomeLine()
{
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("previewStatus"));
    outcome_ = new QLabel(status_);
    outcome_->setObjectName(QStringLiteral("outcomeLine"));
    // Lets the user copy the file path or the error text.
    outcome_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long message takes a second line rather than widening the window.
    outcome_->setWordWrap(true);
    status_->addWidget(outcome_, 1);
    // Hidden until the first tell(), so an unused preview shows no empty strip.
    status_->hide();
    layout()->addWidget(status_);
}

QIcon PreviewDialog::themeIcon(const char* name) const
{
    // If the theme lacks the name, the icon is null and the tool button shows the action's icon
    // text instead.
    return QIcon::fromTheme(QLatin1String(name));
}

// Hides the inherited functions of the same name, so the base one has to be called with its class
// name. An empty key list gives an action without a shortcut, and the dialog owns the action.
QAction* PreviewDialog::addAction(const QString& text, const QIcon& icon, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(icon, text, this);
    action->setToolTip(text);
    if (!keys.isEmpty()) {
        action->setShortcuts(keys);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.first().toString(QKeySequence::NativeText)));
    }
    // On the dialog itself, so the shortcut works wherever the focus is and
    // whether or not its button is on the bar.
    QDialog::addAction(action);
    return action;
}

// A button of the bar's own: hiding it leaves its action, and the shortcut, working.
QAction* PreviewDialog::addButton(QAction* action, Qt::ToolButtonStyle style)
{
    auto* button = new QToolButton(bar_);
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus where it was, for example in the pages.
    button->setFocusPolicy(Qt::NoFocus);
    // The returned action stands for the button's place on the bar and is not the command passed
    // in. A widget on a tool bar is shown or hidden through this action.
    return bar_->addWidget(button);
}

void PreviewDialog::updateControls()
{
    // Without the blocker, setValue would emit valueChanged and goToPage would set the page again,
    // although the view is only reporting where it is.
    const QSignalBlocker blocker(pageNumber_);
    pageNumber_->setValue(preview_->currentPage());
    zoom_->setText(QStringLiteral(" %1 % ").arg(std::lround(preview_->zoomFactor() * 100.0)));
}

void PreviewDialog::goToPage(int page)
{
    // The inner max keeps the upper bound from dropping below 1 in an empty preview, because
    // std::clamp needs ordered bounds. Updating the controls afterwards writes the corrected page
    // back into the spin box.
    preview_->setCurrentPage(std::clamp(page, 1, std::max(1, preview_->pageCount())));
    updateControls();
}

void PreviewDialog::zoomBy(int steps)
{
    // At most one of the two loops runs: 3 zooms in three times, -2 zooms out twice. The size of a
    // step is up to the view.
    for (; steps > 0; --steps)
        preview_->zoomIn();
    for (; steps < 0; ++steps)
        preview_->zoomOut();
    updateControls();
}

void PreviewDialog::printNow()
{
    try {
        const PrintJob job = printWithStatus(*pages_, settings_, this);
        tell(QStringLiteral("Отправлено на принтер «%1» в %2, задание %3.")
                 .arg(job.printer, QTime::currentTime().toString(QStringLiteral("HH:mm")))
                 .arg(job.jobId),
             false);
        // The outcome line is already set when listeners hear this. A cancelled or failed print
        // does not get here.
        Q_EMIT printed(job.printer, job.jobId);
    } catch (const Cancelled&) {
        tell(QStringLiteral("Не напечатано (%1): печать отменена.")
                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))),
             true);
    } catch (const ReportError& error) {
        // simplified() turns line breaks into spaces for the outcome line; the message box gets
        // the text unchanged. The line is written first, so it is already visible behind the box.
        tell(QStringLiteral("Не напечатано (%1): %2")
                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm")), error.message().simplified()),
             true);
        warn(error.message());
    }
}

void PreviewDialog::saveAsPdf()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить в PDF"), pdfSaveFolder(),
                       QStringLiteral("Документы PDF (*.pdf)"));
    dialog.setObjectName(QStringLiteral("savePdfDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(proposedFileName() + QStringLiteral(".pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The dialog's default suffix is added only to names without any suffix, so a name such as
    // "report.v2" still needs this step.
    const QString path = withPdfSuffix(dialog.selectedFiles().constFirst());
    try {
        savePdfWithStatus(*pages_, path, settings_, this);
        // Reached only when saving did not throw, so a failed or cancelled save leaves the
        // remembered folder alone.
        rememberPdfSaveFolder(QFileInfo(path).absolutePath());
        tell(QStringLiteral("Сохранено (%1): %2")
                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm")), QDir::toNativeSeparators(path)),
             false);
        Q_EMIT savedPdf(path);
    } catch (const Cancelled&) {
        tell(QStringLiteral("Не сохранено (%1): сохранение отменено, файл не записан.")
                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm"))),
             true);
    } catch (const ReportError& error) {
        tell(QStringLiteral("Не сохранено (%1): %2")
                 .arg(QTime::currentTime().toString(QStringLiteral("HH:mm")), error.message().simplified()),
             true);
        warn(error.message());
    }
}

void PreviewDialog::tell(const QString& line, bool failed)
{
    outcome_->setText(line);
    outcome_->setToolTip(line);
    // Starts from the dialog's own palette each time, so the red of an earlier failure is gone
    // after the next success.
    QPalette colours = palette();
    if (failed)
        colours.setColor(QPalette::WindowText, QColor(0xa0, 0x10, 0x10));
    outcome_->setPalette(colours);
    status_->show();
}

void PreviewDialog::warn(const QString& message)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("reportMessage"));
    box.exec();
}

} // namespace report
