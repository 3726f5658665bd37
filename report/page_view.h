#pragma once

#include <QWidget>

#include <memory>

class QGraphicsScene;
class QGraphicsView;

namespace report {

class PageSource;
class PagesItem;

// The pages of a preview, one under the other, at a zoom. A page is drawn
// only while some of it is on the screen, and only then asked of its
// source, so that a source of many thousand pages holds none of them.
// The page most in view is the current one.
class PageView : public QWidget {
    Q_OBJECT

public:
    enum class ZoomMode { Custom, FitToWidth, FitInView };

    PageView(std::shared_ptr<PageSource> pages, QWidget* parent);
    ~PageView() override;

    int pageCount() const;
    int currentPage() const { return currentPage_; } // from 1; 0 without pages
    void setCurrentPage(int page);

    qreal zoomFactor() const { return zoom_; } // 1.0: the page at its size on paper
    void setZoomFactor(qreal zoom);
    void zoomIn(qreal factor = 1.1);
    void zoomOut(qreal factor = 1.1);
    void fitToWidth();
    void fitInView();

    QGraphicsView* view() const { return view_; }

Q_SIGNALS:
    // The zoom or the current page changed.
    void previewChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyZoom(qreal zoom);
    void refit();
    void updateCurrentPage();
    int pageMostInView() const;

    std::shared_ptr<PageSource> pages_;
    QGraphicsScene* scene_;
    QGraphicsView* view_;
    PagesItem* item_;
    ZoomMode mode_ = ZoomMode::Custom;
    qreal zoom_ = 1.0;
    int currentPage_ = 0;
};

} // namespace report
