/*
 * Shows a source's pages in a graphics view, one below the other, with zoom, fitting and a current
 * page. A single scene item works out each page's rectangle from its index and asks the source for
 * just the pages in the exposed area. Zooming goes through applyZoom, which scales the view and
 * keeps the current page in sight; scrolling goes through updateCurrentPage, which picks the page
 * covering most of the viewport. Scene coordinates are pixels at 100 %, and the view's transform
 * carries the zoom.
 */
#include "report/page_view.h"

#include "report/page_source.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace report {
namespace {

constexpr double mmPerInch = 25.4;
constexpr qreal pageGap = 10;    // between pages and around them, in pixels at 100 %
constexpr qreal shadowWidth = 2; // under and right of each page

} // namespace

// Every page in one item, laid out by arithmetic: the scene holds no item
// per page, so a source of any length costs nothing until it is drawn.
class PagesItem : public QGraphicsItem {
public:
    PagesItem(PageSource& pages, QSizeF pageSize) : pages_(pages), pageSize_(pageSize)
    {
        // Without this flag exposedRect is the whole bounding rectangle, and paint would draw
        // every page at each repaint.
        setFlag(ItemUsesExtendedStyleOption);
    }

    QSizeF pageSize() const { return pageSize_; }
    qreal pitch() const { return pageSize_.height() + pageGap; }
    // With a page 1000 high the pitch is 1010, so page 0 starts at 10 and page 2 at 2030.
    QRectF pageRect(int index) const
    {
        return {pageGap, pageGap + index * pitch(), pageSize_.width(), pageSize_.height()};
    }

    QRectF boundingRect() const override
    {
        // An empty source still gets room for one page, so the scene has a size to fit and centre
        // on.
        const int count = std::max(1, pages_.pageCount());
        return {0, 0, pageSize_.width() + 2 * pageGap, count * pitch() + pageGap};
    }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        const QRectF exposed = option->exposedRect;
        // A slot is a page and the gap below it, so a shadow is redrawn with its page. With a
        // pitch of 1010, an exposed top of 1500 gives floor(1490 / 1010) = 1, the second page.
        // Without pages last is -1 and the loop does not run.
        const int first = std::max(0, int(std::floor((exposed.top() - pageGap) / pitch())));
        const int last = std::min(pages_.pageCount() - 1, int(std::floor((exposed.bottom() - pageGap) / pitch())));
        for (int index = first; index <= last; ++index)
            paintPage(*painter, index);
    }

private:
    void paintPage(QPainter& painter, int index) const
    {
        const QRectF page = pageRect(index);
        painter.fillRect(page.translated(shadowWidth, shadowWidth), QColor(0, 0, 0, 80));
        painter.fillRect(page, Qt::white);
        painter.save();
        // Keeps what a page draws past its edge off the gap and its neighbours.
        painter.setClipRect(page);
        painter.translate(page.topLeft());
        pages_.paint(painter, index);
        painter.restore();
    }

    PageSource& pages_;
    QSizeF pageSize_;
};

PageView::PageView(std::shared_ptr<PageSource> pages, QWidget* parent)
    : QWidget(parent), pages_(std::move(pages)), scene_(new QGraphicsScene(this)), view_(new QGraphicsView(this))
{
    view_->setObjectName(QStringLiteral("pageView"));
    view_->setScene(scene_);
    view_->setBackgroundBrush(palette().brush(QPalette::Dark));
    view_->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    view_->setDragMode(QGraphicsView::ScrollHandDrag);
    view_->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    view_->setFocusPolicy(Qt::NoFocus);
    // The page's millimetres in this screen's pixels: 100 % is its size on paper.
    const QSizeF mm = pages_->layout().fullRect(QPageLayout::Millimeter).size();
    // A4's 210 mm become about 794 pixels at 96 dpi.
    const QSizeF pixels(mm.width() * view_->logicalDpiX() / mmPerInch, mm.height() * view_->logicalDpiY() / mmPerInch);
    item_ = new PagesItem(*pages_, pixels);
    scene_->addItem(item_);
    scene_->setSceneRect(item_->boundingRect());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Connected once item_ is set, since updateCurrentPage reads its geometry.
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PageView::updateCurrentPage);
    currentPage_ = pages_->pageCount() > 0 ? 1 : 0;
    view_->centerOn(item_->pageRect(0).center().x(), 0); // the first page's top
}

PageView::~PageView()
{
    // The view's scroll bars move as it goes, and the item refers to the source.
    disconnect(view_->verticalScrollBar(), nullptr, this, nullptr);
    // pages_ is released before the base class deletes the scene, so the item has to go first; its
    // destructor takes it out of the scene.
    delete item_;
}

int PageView::pageCount() const
{
    return pages_->pageCount();
}

void PageView::setCurrentPage(int page)
{
    if (page < 1 || page > pageCount() || page == currentPage_)
        return;
    currentPage_ = page;
    if (mode_ == ZoomMode::FitInView) {
        view_->centerOn(item_->pageRect(page - 1).center());
    } else {
        // Scroll bar values are scene coordinates after the zoom: at zoom 2 a page top at 1020
        // gives 2040, less 10 pixels of space above it. Moving the vertical bar calls
        // updateCurrentPage, which may settle on another page.
        const QPointF top = view_->transform().map(item_->pageRect(page - 1).topLeft());
        view_->verticalScrollBar()->setValue(int(top.y()) - 10);
        view_->horizontalScrollBar()->setValue(int(top.x()) - 10);
    }
    Q_EMIT previewChanged();
}

void PageView::setZoomFactor(qreal zoom)
{
    // Leaves the fitting modes, so that a later resize keeps this zoom.
    mode_ = ZoomMode::Custom;
    applyZoom(zoom);
}

void PageView::zoomIn(qreal factor)
{
    setZoomFactor(zoom_ * factor);
}

void PageView::zoomOut(qreal factor)
{
    setZoomFactor(zoom_ / factor);
}

void PageView::fitToWidth()
{
    mode_ = ZoomMode::FitToWidth;
    refit();
}

void PageView::fitInView()
{
    mode_ = ZoomMode::FitInView;
    refit();
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void PageView::refit()
{
    if (mode_ == ZoomMode::Custom)
        return;
    // The gap on both sides counts as part of the page: 780 wide makes 800, and a viewport of 1200
    // then gives a zoom of 1.5.
    const QSizeF page = item_->pageSize() + QSizeF(2 * pageGap, 2 * pageGap);
    const QSize room = view_->viewport()->size();
    const qreal across = room.width() / page.width();
    const qreal down = room.height() / page.height();
    applyZoom(mode_ == ZoomMode::FitToWidth ? across : std::min(across, down));
    if (mode_ == ZoomMode::FitInView && currentPage_ > 0)
        view_->centerOn(item_->pageRect(currentPage_ - 1).center());
}

void PageView::applyZoom(qreal zoom)
{
    // setTransform can move the scroll bars and so change currentPage_ through updateCurrentPage;
    // the saved page is put back below.
    const int page = currentPage_;
    zoom_ = zoom;
    view_->setTransform(QTransform::fromScale(zoom, zoom));
    // The page that was current stays in view: when none of it is, its top
    // comes to the top.
    const QRectF shown = view_->mapToScene(view_->viewport()->rect()).boundingRect();
    // FitInView is left out because refit centres the page itself after this call.
    if (page > 0 && mode_ != ZoomMode::FitInView && !shown.intersects(item_->pageRect(page - 1))) {
        const QPointF top = view_->transform().map(item_->pageRect(page - 1).topLeft());
        view_->verticalScrollBar()->setValue(int(top.y()) - 10);
    }
    currentPage_ = page;
    Q_EMIT previewChanged();
}

// As Qt's print preview: the page that takes up most of the view; of two
// that take up as much, the first.
int PageView::pageMostInView() const
{
    const QRect viewport = view_->viewport()->rect();
    const QRectF inScene = view_->mapToScene(viewport).boundingRect();
    const qreal pitch = item_->pitch();
    const int first = std::max(0, int(std::floor((inScene.top() - pageGap) / pitch)));
    const int last = std::min(pageCount() - 1, int(std::floor((inScene.bottom() - pageGap) / pitch)));
    // With nothing in view the current page stays, which is 0 for an empty source.
    int best = currentPage_;
    int bestArea = 0;
    for (int index = first; index <= last; ++index) {
        // Measured in viewport pixels; a page outside the viewport has an empty overlap and area
        // 0. Indexes rise, so of two equal areas the earlier page has already been taken.
        const QRect overlap = view_->mapFromScene(item_->pageRect(index)).boundingRect() & viewport;
        const int area = overlap.width() * overlap.height();
        if (area > bestArea || (area == bestArea && area > 0 && index + 1 < best)) {
            bestArea = area;
            best = index + 1;
        }
    }
    return best;
}

void PageView::updateCurrentPage()
{
    const int page = pageMostInView();
    if (page == currentPage_)
        return;
    currentPage_ = page;
    Q_EMIT previewChanged();
}

} // namespace report
