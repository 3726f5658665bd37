#pragma once

#include "report/pageops.h"
#include "report/systemsettings.h"

#include <QDialog>
#include <QIcon>
#include <QPrinter>
#include <QStyle>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QSpinBox;
class QToolBar;

namespace report {

// The report preview: the pages at the settings' zoom, page navigation,
// zoom, printing at once to the default printer (Ctrl+P) and saving as PDF
// (Ctrl+S). Escape or the window's close button closes it.
class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    PreviewDialog(std::shared_ptr<const PageList> pages, const SystemSettings& settings, QWidget* parent);

    QPrintPreviewWidget* previewWidget() const { return preview_; }
    QAction* printAction() const { return print_; }
    QAction* savePdfAction() const { return savePdf_; }

signals:
    void shown();
    void printed(const QString& printer, int jobId);
    void savedPdf(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void addNavigation(QToolBar* bar);
    void addZoom(QToolBar* bar);
    QIcon themeIcon(const char* name, std::optional<QStyle::StandardPixmap> fallback = std::nullopt) const;
    QAction* addAction(const QString& text, const QIcon& icon, const QKeySequence& keys);
    void addLabelledButton(QToolBar* bar, QAction* action);
    void resizeToShowPageWidth();
    void paintPages(QPrinter* printer);
    void updateControls();
    void goToPage(int page);
    void printNow();
    void saveAsPdf();
    void warn(const QString& message);

    std::shared_ptr<const PageList> pages_;
    SystemSettings settings_;
    QPrinter printer_;
    QPrintPreviewWidget* preview_;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
    QSpinBox* pageNumber_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QLabel* zoom_ = nullptr;
};

} // namespace report
