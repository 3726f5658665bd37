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
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace report {
namespace {

QString withPdfSuffix(const QString& path) {
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf");
}

} // namespace

PreviewDialog::PreviewDialog(std::shared_ptr<const PageList> pages, const SystemSettings& settings,
                             QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint),
      pages_(std::move(pages)), settings_(settings), printer_(QPrinter::HighResolution),
      preview_(nullptr) {
    setObjectName(QStringLiteral("reportPreview"));
    setWindowTitle(settings_.titlePreview);
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setFullPage(true);
    printer_.setPageLayout(pages_->layout);
    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setObjectName(QStringLiteral("previewWidget"));
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, &PreviewDialog::paintPages);
    connect(preview_, &QPrintPreviewWidget::previewChanged, this, &PreviewDialog::updateControls);
    preview_->setZoomMode(QPrintPreviewWidget::CustomZoom);
    preview_->setZoomFactor(settings_.previewZoom / 100.0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(preview_, 1);
    if (const QScreen* screen = this->screen()) {
        const QSize available = screen->availableSize();
        resize(std::min(900, available.width() * 9 / 10), available.height() * 9 / 10);
    }
}

void PreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    emit shown();
}

void PreviewDialog::buildToolBar() {
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout()->addWidget(bar);
    if (settings_.options.allowPrintFromPreview) {
        print_ = addAction(bar, QStringLiteral("Печать"), QStringLiteral("document-print"), QKeySequence::Print);
        connect(print_, &QAction::triggered, this, &PreviewDialog::printNow);
    }
    savePdf_ = addAction(bar, QStringLiteral("Сохранить в PDF"), QStringLiteral("document-save-as"),
                         QKeySequence::Save);
    connect(savePdf_, &QAction::triggered, this, &PreviewDialog::saveAsPdf);
    bar->addSeparator();
    addNavigation(bar);
    bar->addSeparator();
    addZoom(bar);
    bar->addSeparator();
    QAction* close = addAction(bar, QStringLiteral("Закрыть"), QStringLiteral("window-close"), QKeySequence());
    close->setToolTip(QStringLiteral("Закрыть просмотр (Esc)"));
    connect(close, &QAction::triggered, this, &QDialog::reject);
}

void PreviewDialog::addNavigation(QToolBar* bar) {
    QAction* first = addAction(bar, QStringLiteral("Первая страница"), QStringLiteral("go-first"),
                               QKeySequence(Qt::CTRL | Qt::Key_Home));
    QAction* previous = addAction(bar, QStringLiteral("Предыдущая страница"), QStringLiteral("go-previous"),
                                  QKeySequence(Qt::Key_PageUp));
    pageNumber_ = new QSpinBox(bar);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setToolTip(QStringLiteral("Номер страницы"));
    pageNumber_->setRange(1, std::max(1, pages_->pageCount()));
    bar->addWidget(pageNumber_);
    pageCount_ = new QLabel(QStringLiteral(" из %1 ").arg(pages_->pageCount()), bar);
    bar->addWidget(pageCount_);
    QAction* next = addAction(bar, QStringLiteral("Следующая страница"), QStringLiteral("go-next"),
                              QKeySequence(Qt::Key_PageDown));
    QAction* last = addAction(bar, QStringLiteral("Последняя страница"), QStringLiteral("go-last"),
                              QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(first, &QAction::triggered, this, [this] { goToPage(1); });
    connect(previous, &QAction::triggered, this, [this] { goToPage(preview_->currentPage() - 1); });
    connect(next, &QAction::triggered, this, [this] { goToPage(preview_->currentPage() + 1); });
    connect(last, &QAction::triggered, this, [this] { goToPage(preview_->pageCount()); });
    connect(pageNumber_, &QSpinBox::valueChanged, this, &PreviewDialog::goToPage);
}

void PreviewDialog::addZoom(QToolBar* bar) {
    QAction* zoomIn = addAction(bar, QStringLiteral("Увеличить"), QStringLiteral("zoom-in"), QKeySequence::ZoomIn);
    QAction* zoomOut =
        addAction(bar, QStringLiteral("Уменьшить"), QStringLiteral("zoom-out"), QKeySequence::ZoomOut);
    zoom_ = new QLabel(bar);
    zoom_->setObjectName(QStringLiteral("zoomPercent"));
    zoom_->setToolTip(QStringLiteral("Масштаб"));
    bar->addWidget(zoom_);
    QAction* fitWidth = addAction(bar, QStringLiteral("По ширине"), QStringLiteral("zoom-fit-width"), QKeySequence());
    QAction* fitPage =
        addAction(bar, QStringLiteral("Страница целиком"), QStringLiteral("zoom-fit-best"), QKeySequence());
    connect(zoomIn, &QAction::triggered, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QAction::triggered, preview_, [this] { preview_->zoomOut(); });
    connect(fitWidth, &QAction::triggered, preview_, &QPrintPreviewWidget::fitToWidth);
    connect(fitPage, &QAction::triggered, preview_, &QPrintPreviewWidget::fitInView);
    for (QAction* action : {zoomIn, zoomOut, fitWidth, fitPage}) {
        connect(action, &QAction::triggered, this, &PreviewDialog::updateControls);
    }
}

QAction* PreviewDialog::addAction(QToolBar* bar, const QString& text, const QString& iconName,
                                  const QKeySequence& keys) {
    auto* action = new QAction(QIcon::fromTheme(iconName), text, this);
    if (!keys.isEmpty()) {
        action->setShortcut(keys);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(text, keys.toString(QKeySequence::NativeText)));
    }
    // Added to the dialog too, so the shortcut works wherever the focus is.
    QDialog::addAction(action);
    bar->addAction(action);
    return action;
}

void PreviewDialog::paintPages(QPrinter* printer) {
    QPainter painter(printer);
    const PagePainter pagePainter(*pages_);
    for (int i = 0; i < pages_->pageCount(); ++i) {
        if (i > 0) printer->newPage();
        pagePainter.paint(painter, i);
    }
}

void PreviewDialog::updateControls() {
    const QSignalBlocker blocker(pageNumber_);
    pageNumber_->setValue(preview_->currentPage());
    zoom_->setText(QStringLiteral(" %1 % ").arg(std::lround(preview_->zoomFactor() * 100.0)));
}

void PreviewDialog::goToPage(int page) {
    preview_->setCurrentPage(std::clamp(page, 1, std::max(1, preview_->pageCount())));
    updateControls();
}

void PreviewDialog::printNow() {
    std::unique_ptr<StatusWindow> status;
    if (settings_.options.showStatus) status = std::make_unique<StatusWindow>(settings_.titleStatus, this);
    try {
        const PrintJob job = printToDefaultPrinter(*pages_, settings_, [&](int page) {
            if (status) status->showStatus(statusText(settings_.printerStatusFormat, page));
        });
        status.reset();
        emit printed(job.printer, job.jobId);
    } catch (const ReportError& error) {
        status.reset();
        warn(error.message());
    }
}

void PreviewDialog::saveAsPdf() {
    const QString suggested = QDir::home().filePath(settings_.printerTitle + QStringLiteral(".pdf"));
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"), suggested,
                                                        QStringLiteral("Документы PDF (*.pdf)"));
    if (chosen.isEmpty()) return;
    const QString path = withPdfSuffix(chosen);
    try {
        writePdf(*pages_, path, {settings_.printerTitle, 1.0, 1.0, {}});
        emit savedPdf(path);
    } catch (const ReportError& error) {
        warn(error.message());
    }
}

void PreviewDialog::warn(const QString& message) {
    QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("reportMessage"));
    box.exec();
}

} // namespace report
