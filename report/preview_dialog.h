#pragma once

#include "report/page_ops.h"
#include "report/system_settings.h"

#include <QDialog>
#include <QIcon>

#include <memory>

class QAction;
class QLabel;
class QSpinBox;
class QStatusBar;
class QToolBar;

namespace report {

class PageSource;
class PageView;
class ToolBarOverflow;

// The report preview: the pages at the settings' zoom, each drawn when it
// comes into view (PageView), page navigation,
// zoom (also Ctrl+wheel, Ctrl+=, Ctrl++, Ctrl+-), printing at once to the
// default printer (Ctrl+P) and saving as PDF (Ctrl+S); a line at the bottom
// says where the last print or file went. Escape or the window's close
// button closes it.
class PreviewDialog : public QDialog {
    Q_OBJECT

public:
    PreviewDialog(std::shared_ptr<const PageList> pages, const SystemSettings& settings, QWidget* parent);
    // Pages that are built as they are drawn, printed or saved.
    PreviewDialog(std::shared_ptr<PageSource> pages, const SystemSettings& settings, QWidget* parent);

    // The name "Save as PDF" proposes, without the suffix; empty: the job title.
    void setProposedFileName(const QString& name) { proposedName_ = name; }
    QString proposedFileName() const;

    PageView* previewWidget() const { return preview_; }
    QAction* printAction() const { return print_; }
    QAction* savePdfAction() const { return savePdf_; }
    QToolBar* toolBar() const { return bar_; }
    QLabel* outcomeLine() const { return outcome_; }

Q_SIGNALS:
    void shown();
    void printed(const QString& printer, int jobId);
    void savedPdf(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void addOutputButtons();
    void addNavigation();
    void addZoom();
    void addCloseButton();
    void addOutcomeLine();
    QIcon themeIcon(const char* name) const;
    QAction* addAction(const QString& text, const QIcon& icon, const QList<QKeySequence>& keys);
    QAction* addButton(QAction* action, Qt::ToolButtonStyle style);
    void resizeToShowPage();
    void updateControls();
    void goToPage(int page);
    void zoomBy(int steps);
    void printNow();
    void saveAsPdf();
    void tell(const QString& line, bool failed);
    void warn(const QString& message);

    std::shared_ptr<PageSource> pages_;
    SystemSettings settings_;
    QString proposedName_;
    PageView* preview_;
    QToolBar* bar_ = nullptr;
    ToolBarOverflow* overflow_ = nullptr;
    QStatusBar* status_ = nullptr;
    QLabel* outcome_ = nullptr;
    QAction* print_ = nullptr;
    QAction* savePdf_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QSpinBox* pageNumber_ = nullptr;
    QLabel* pageCount_ = nullptr;
    QLabel* zoom_ = nullptr;
    int wheelAngle_ = 0;
};

} // namespace report
