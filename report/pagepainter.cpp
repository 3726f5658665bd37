/*
 * Draws the operations of one built page with a QPainter, turning millimetres into device units by
 * the device's own resolution. The fonts are made once, in the constructor, and text operations
 * pick theirs by index. Operations are drawn in list order, so later ones cover earlier ones.
 */
#include "report/pagepainter.h"

#include "report/displaytext.h"

#include <QPaintDevice>
#include <QPainter>

namespace report {
namespace {

constexpr double mmPerInch = 25.4;

QFont fontFor(const FontDef& def) {
    QFont font(def.family);
    font.setPointSizeF(def.pointSize);
    font.setBold(def.bold);
    font.setItalic(def.italic);
    // Unhinted outlines keep text widths the same on screen, paper and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QRectF toDevice(const QRectF& mm, double sx, double sy) {
    return {mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy};
}

// Line widths are millimetres: Qt's default pen is one device pixel,
// invisible at printer resolution.
QPen penFor(const PageOp& op, double pxPerMm) {
    return QPen(Qt::black, op.lineWidth * pxPerMm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

} // namespace

// Keeps a reference to the pages, which must outlive the painter. fonts_ follows the order of
// pages.fonts, because an operation's resource is an index into it.
PagePainter::PagePainter(const PageList& pages) : pages_(pages) {
    for (const FontDef& def : pages.fonts) fonts_.push_back(fontFor(def));
}

void PagePainter::paint(QPainter& painter, int pageIndex) const {
    const QPaintDevice* device = painter.device();
    // Device units per millimetre, separately for each axis: at 1200 dpi 25.4 mm come to 1200
    // units.
    const double sx = device->logicalDpiX() / mmPerInch;
    const double sy = device->logicalDpiY() / mmPerInch;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PageOp& op : pages_.pages.at(std::size_t(pageIndex))) {
        switch (op.kind) {
        case PageOp::Kind::Text: paintText(painter, op, sx, sy); break;
        case PageOp::Kind::Line:
            painter.setPen(penFor(op, sx));
            painter.drawLine(QLineF(op.x * sx, op.y * sy, (op.x + op.width) * sx, (op.y + op.height) * sy));
            break;
        case PageOp::Kind::Box:
            painter.setPen(penFor(op, sx));
            // Leaves boxes hollow, so that what was drawn under them still shows.
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(toDevice(op.rect(), sx, sy));
            break;
        case PageOp::Kind::Image:
            painter.drawImage(toDevice(op.rect(), sx, sy), pages_.images.at(op.resource));
            break;
        }
    }
    painter.restore();
}

void PagePainter::paintText(QPainter& painter, const PageOp& op, double sx, double sy) const {
    painter.setFont(fonts_.at(op.resource));
    painter.setPen(Qt::black);
    // Text larger than its rectangle runs over the edge instead of being cut off.
    int flags = int(op.align()) | Qt::TextDontClip;
    if (op.wordWrap) flags |= Qt::TextWordWrap;
    painter.drawText(toDevice(op.rect(), sx, sy), flags, displayText(op.text));
}

} // namespace report
