/*
 * Builds a preview window around QPrintPreviewWidget, which does not hold the pages itself but
 * emits paintRequested, whereupon paintPages draws the whole list onto the printer object it
 * passes. printer_ serves that preview; printing and saving hand the same page list to
 * printToDefaultPrinter and writePdf. Toolbar actions change the preview, and updateControls then
 * reads its page and zoom back into the spin box and label. A ReportError from either output ends
 * in a message box, while success is announced by a signal.
 */
#include "report/previewdialog.h"

#include "report/pagepainter.h"
#include "report/pdfoutput.h"
#include "report/printeroutput.h"
#include "report/reporterror.h"
#include "report/statuswindow.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace report {
namespace {

// Case is ignored, so "a.PDF" is kept and "a" becomes "a.pdf".
QString withPdfSuffix(const QString& path) {
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

} // namespace

// The page list must not be null, since its layout is read right here. The shared pointer keeps it
// alive for as long as the dialog may repaint, print or save it.
PreviewDialog::PreviewDialog(std::shared_ptr<const PageList> pages, const SystemSettings& settings,
                             QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      pages_(std::move(pages)), settings_(settings), printer_(QPrinter::HighResolution),
      preview_(nullptr) {
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(settings_.titlePreview);
    // With the PDF format the preview does not depend on an installed printer.
    printer_.setOutputFormat(QPrinter::PdfFormat);
    // Full page mode measures from the corner of the paper rather than from that of the printable
    // area.
    printer_.setFullPage(true);
    printer_.setPageLayout(pages_->layout);
    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setObjectName(QStringLiteral("previewWidget"));
    // Has to be connected before the dialog is shown, or the preview would have nobody to draw its
    // pages.
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &PreviewDialog::paintPages);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &PreviewDialog::updateControls);
    // In custom mode the factor stays put when the window is resized; the fitting modes would work
    // it out anew.
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(settings_.previewZoom / 100.0);

    // buildToolBar adds the bar through layout(), so the layout must be set before that call, and
    // the preview is added after it to end up below the bar.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(preview_, 1);
    resizeToShowPageWidth();
}

// Wide enough for the page at the starting zoom, as far as the screen allows.
void PreviewDialog::resizeToShowPageWidth() {
    const QScreen* screen = this->screen();
    if (!screen) return;
    const double pageWidthMm = pages_->layout.fullRect(QPageLayout::Millimeter).width();
    // Millimetres to inches to pixels, then the zoom: a 210 mm page at 96 dpi and 100 % gives 793
    // px. With a 15 px scroll bar the window becomes 793 + 80 + 15 = 888 px wide, unless nine
    // tenths of the screen is less.
    const int pageWidthPx = int(pageWidthMm / 25.4 * logicalDpiX() * settings_.previewZoom / 100.0);
    // Allows 40 px on each side of the page and room for the vertical scroll bar.
    const int frame = 2 * 40 + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize available = screen->availableSize();
    resize(std::min(pageWidthPx + frame, available.width() * 9 / 10), available.height() * 9 / 10);
}

void PreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Sent on every show event, so it may come more than once for one dialog.
    emit shown();
}

void PreviewDialog::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout()->addWidget(bar);
    // Without this permission print_ stays null, printAction() returns null and Ctrl+P does
    // nothing here.
    if (settings_.options.allowPrintFromPreview) {
        print_ = addAction(QStringLiteral("Печать"), themeIcon("document-print"), QKeySequence::Print);
        addLabelledButton(bar, print_);
        connect(print_, &QAction::triggered, this, &PreviewDialog::printNow);
    }
    savePdf_ = addAction(QStringLiteral("Сохранить в PDF"), themeIcon("document-save-as"), QKeySequence::Save);
    addLabelledButton(bar, savePdf_);
    connect(savePdf_, &QAction::triggered, this, &PreviewDialog::saveAsPdf);
    bar->addSeparator();
    addNavigation(bar);
    bar->addSeparator();
    addZoom(bar);
    bar->addSeparator();
    QAction* close = addAction(QStringLiteral("Закрыть"), themeIcon("window-close"), QKeySequence());
    // Replaces the tool tip set by addAction. The action has no key of its own because QDialog
    // already closes on Escape.
    close->setToolTip(QStringLiteral("Закрыть просмотр (Esc)"));
    addLabelledButton(bar, close);
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

void PreviewDialog::addNavigation(QToolBar* bar) {
    // The media symbols of the widget style stand in when the icon theme has no such arrow.
    QAction* first = addAction(QStringLiteral("Первая страница"), themeIcon("go-first", QStyle::SP_MediaSkipBackward),
                               QKeySequence(Qt::CTRL | Qt::Key_Home));
    QAction* previous = addAction(QStringLiteral("Предыдущая страница"),
                                  themeIcon("go-previous", QStyle::SP_MediaSeekBackward), QKeySequence(Qt::Key_PageUp));
    QAction* next = addAction(QStringLiteral("Следующая страница"), themeIcon("go-next", QStyle::SP_MediaSeekForward),
                              QKeySequence(Qt::Key_PageDown));
    QAction* last = addAction(QStringLiteral("Последняя страница"), themeIcon("go-last", QStyle::SP_MediaSkipForward),
                              QKeySequence(Qt::CTRL | Qt::Key_End));
    pageNumber_ = new QSpinBox(bar);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setToolTip(QStringLiteral("Номер страницы"));
    // Keeps a valid range of 1 to 1 when there are no pages.
    pageNumber_->setRange(1, std::max(1, pages_->pageCount()));
    pageCount_ = new QLabel(QStringLiteral(" из %1 ").arg(pages_->pageCount()), bar);
    // Actions added directly get buttons made by the bar, which follow its icon-only style, unlike
    // those from addLabelledButton.
    bar->addAction(first);
    bar->addAction(previous);
    bar->addWidget(pageNumber_);
    bar->addWidget(pageCount_);
    bar->addAction(next);
    bar->addAction(last);
    connect(first, &QAction::triggered, this, [this] { goToPage(1); });
    // May ask for page 0, and the next action for one past the last; goToPage clamps both.
    connect(previous, &QAction::triggered, this, [this] { goToPage(preview_->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { goToPage(preview_->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { goToPage(preview_->pageCount()); });
    connect(pageNumber_, &QSpinBox::valueChanged, this, &PreviewDialog::goToPage);
}

void PreviewDialog::addZoom(QToolBar* bar) {
    // Without an icon theme the buttons show these short texts instead.
    QAction* zoomOut = addAction(QStringLiteral("Уменьшить"), themeIcon("zoom-out"), QKeySequence::ZoomOut);
    zoomOut->setIconText(QStringLiteral("−"));
    QAction* zoomIn = addAction(QStringLiteral("Увеличить"), themeIcon("zoom-in"), QKeySequence::ZoomIn);
    zoomIn->setIconText(QStringLiteral("+"));
    QAction* fitWidth = addAction(QStringLiteral("По ширине страницы"), themeIcon("zoom-fit-width"), QKeySequence());
    fitWidth->setIconText(QStringLiteral("По ширине"));
    QAction* fitPage = addAction(QStringLiteral("Страница целиком"), themeIcon("zoom-fit-best"), QKeySequence());
    fitPage->setIconText(QStringLiteral("Целиком"));
    zoom_ = new QLabel(bar);
    zoom_->setObjectName(QStringLiteral("zoomPercent"));
    zoom_->setToolTip(QStringLiteral("Масштаб"));
    bar->addAction(zoomOut);
    bar->addWidget(zoom_);
    bar->addAction(zoomIn);
    bar->addAction(fitWidth);
    bar->addAction(fitPage);
    // The lambdas drop the checked flag that triggered carries. Connected directly, that bool
    // would be taken as the zoom factor argument; called like this, zoomIn and zoomOut use their
    // default factor.
    connect(zoomIn, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    connect(fitWidth, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    // Connected last so that it runs after the zoom itself, and the label shows the new
    // percentage.
    for (QAction* action : {zoomIn, zoomOut, fitWidth, fitPage}) {
        connect(action, &QAction::triggered, this, &PreviewDialog::updateControls);
    }
}

// Without a fallback a missing theme icon is null, and the button shows its icon text.
QIcon PreviewDialog::themeIcon(const char* name, std::optional<QStyle::StandardPixmap> fallback) const {
    return QIcon::fromTheme(QLatin1String(name), fallback ? style()->standardIcon(*fallback) : QIcon());
}

// An empty key sequence gives an action without a shortcut, whose tool tip is the bare text. The
// dialog is the action's parent and deletes it.
QAction* PreviewDialog::addAction(const QString& text, const QIcon& icon, const QKeySequence& keys) {
    auto* action = new QAction(icon, text, this);
    action->setToolTip(text);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    }
    // On the dialog itself, so the shortcut works wherever the focus is.
    QDialog::addAction(action);
    return action;
}

// Gives the button a style of its own, so its text shows although the bar is set to icons only.
void PreviewDialog::addLabelledButton(QToolBar* bar, QAction* action) {
    auto* button = new QToolButton(bar);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
}

// Runs each time the preview asks for its pages and draws all of them, not just the visible one.
void PreviewDialog::paintPages(QPrinter* printer) {
    QPainter painter(printer);
    const PagePainter pagePainter(*pages_);
    for (int i = 0; i < pages_->pageCount(); ++i) {
        // The painter starts on a first page already, so three pages need two calls; calling it
        // before page 0 would put a blank page in front.
        if (i > 0) printer->newPage();
        pagePainter.paint(painter, i);
    }
}

void PreviewDialog::updateControls() {
    // Stops setValue from emitting valueChanged, which would call goToPage and set the page again.
    const QSignalBlocker blocker(pageNumber_);
    pageNumber_->setValue(preview_->currentPage());
    zoom_->setText(QStringLiteral(" %1 % ").arg(std::lround(preview_->zoomFactor() * 100.0)));
}

void PreviewDialog::goToPage(int page) {
    // The inner max keeps the bounds in order for std::clamp when the preview has no pages.
    preview_->setCurrentPage(std::clamp(page, 1, std::max(1, preview_->pageCount())));
    updateControls();
}

void PreviewDialog::printNow() {
    // Stays null when the settings turn the status window off, so the page callback checks it each
    // time.
    std::unique_ptr<StatusWindow> status;
    if (settings_.options.showStatus) status = std::make_unique<StatusWindow>(settings_.titleStatus, this);
    try {
        const PrintJob job = printToDefaultPrinter(*pages_, settings_, [&](int page) {
            if (status) status->showStatus(statusText(settings_.printerStatusFormat, page));
        });
        // Closes the status window before listeners run; the error path does the same before its
        // message box opens.
        status.reset();
        emit printed(job.printer, job.jobId);
    } catch (const ReportError& error) {
        status.reset();
        warn(error.message());
    }
}

void PreviewDialog::saveAsPdf() {
    // Proposes the job title as the file name in the home folder.
    const QString suggested = QDir::home().filePath(settings_.printerTitle + QStringLiteral(".pdf"));
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), suggested,
                                                        QStringLiteral("Документы PDF (*.pdf)"));
    if (chosen.isEmpty()) return;
    const QString path = withPdfSuffix(chosen);
    try {
        // Full size in both directions and an empty page callback, so saving shows no progress.
        writePdf(*pages_, path, {settings_.printerTitle, 1.0, 1.0, {}});
        emit savedPdf(path);
    } catch (const ReportError& error) {
        warn(error.message());
    }
}

void PreviewDialog::warn(const QString& message) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("reportMessage"));
    // Blocks until the user closes the box.
    box.exec();
}

} // namespace report
