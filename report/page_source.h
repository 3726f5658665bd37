#pragma once

#include "report/page_ops.h"
#include "report/page_painter.h"

#include <QPageLayout>

#include <memory>

class QPainter;

namespace report {

// Pages to show, print or save, each drawn when it is asked for: a built
// report holds all of its pages, a long run of letters builds a letter's
// pages only when one of them is drawn.
class PageSource {
public:
    virtual ~PageSource() = default;

    virtual int pageCount() const = 0;
    // The size and orientation of every page, without margins.
    virtual QPageLayout layout() const = 0;
    // Draws page `index` (from 0) as PagePainter does: the painter's origin
    // is the page's top-left corner, sizes follow the device's resolution.
    virtual void paint(QPainter& painter, int index) = 0;
};

// The pages of one built report.
class PageListSource : public PageSource {
public:
    explicit PageListSource(std::shared_ptr<const PageList> pages);

    int pageCount() const override { return pages_->pageCount(); }
    QPageLayout layout() const override { return pages_->layout; }
    void paint(QPainter& painter, int index) override { painter_.paint(painter, index); }

private:
    std::shared_ptr<const PageList> pages_;
    PagePainter painter_;
};

} // namespace report
