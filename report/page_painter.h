#pragma once

#include "report/page_ops.h"

#include <QFont>

#include <vector>

class QPainter;

namespace report {

// The one routine that turns built pages into ink, for the preview, the
// printer and PDF files alike. The painter's origin must be the page's
// top-left corner; sizes follow the device's resolution.
class PagePainter {
public:
    explicit PagePainter(const PageList& pages);

    void paint(QPainter& painter, int pageIndex) const;

private:
    void paintText(QPainter& painter, const PageOp& op, double sx, double sy) const;
    void paintLines(QPainter& painter, const PageOp& op, double sx, double sy) const;

    const PageList& pages_;
    std::vector<QFont> fonts_;
};

} // namespace report
