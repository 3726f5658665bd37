#pragma once

#include "report/project.h"

#include <QImage>
#include <QLineF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <vector>

namespace report {

// One drawing operation of a built page: plain data, kept small because a
// long report holds many of them. Coordinates are millimetres from the
// page's top-left corner.
struct PageOp {
    enum class Kind : quint8 { Text, Line, Box, Image };

    Kind kind = Kind::Text;
    bool wordWrap = false;
    quint16 resource = 0;  // font index (text) or image index (image)
    quint16 alignment = 0; // Qt::Alignment bits (text)
    quint16 paragraph = 0; // text set line by line: 1 + index into PageList::paragraphs; 0: one block
    float x = 0, y = 0;
    float width = 0, height = 0; // a line runs from (x, y) to (x + width, y + height)
    float lineWidth = 0;         // millimetres (lines and boxes)
    QString text;                // exactly the value shown, blanks included

    QRectF rect() const { return {x, y, width, height}; }
    QLineF line() const { return {x, y, x + width, y + height}; }
    Qt::Alignment align() const { return Qt::Alignment(alignment); }
};

using Page = std::vector<PageOp>;

// A built report: every page as drawing operations, with the fonts and
// images they refer to.
struct PageList {
    QPageLayout layout; // page size and orientation, no margins
    std::vector<FontDef> fonts;
    std::vector<ParagraphStyle> paragraphs;
    std::vector<QImage> images;
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace report
