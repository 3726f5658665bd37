#include "report/page_painter.h"

#include "report/bidi_overrides.h"
#include "report/display_text.h"
#include "report/font_for.h"
#include "report/text_flow.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

namespace report {
namespace {

constexpr double mmPerInch = 25.4;

QRectF toDevice(const QRectF& mm, double sx, double sy)
{
    return {mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy};
}

// Line widths are millimetres: Qt's default pen is one device pixel,
// invisible at printer resolution.
QPen penFor(const PageOp& op, double pxPerMm)
{
    return QPen(Qt::black, op.lineWidth * pxPerMm, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

// How far down a text set line by line starts when it is shorter than its item.
double verticalOffset(const PageOp& op, double textHeight)
{
    const double room = std::max(0.0, double(op.height) - textHeight);
    if (op.align().testFlag(Qt::AlignBottom))
        return room;
    if (op.align().testFlag(Qt::AlignVCenter))
        return room / 2;
    return 0.0;
}

// The words of a justified line spread over its width: the blanks between
// them share the room the words leave; blanks before the first word stay.
void drawJustified(QPainter& painter, const QFontMetricsF& metrics, const QString& text, QPointF start, double width)
{
    qsizetype lead = 0;
    while (lead < text.size() && (text[lead] == u' ' || text[lead] == u'\t'))
        ++lead;
    QStringList words = QString(text.mid(lead)).replace(u'\t', u' ').split(u' ', Qt::SkipEmptyParts);
    if (!words.isEmpty())
        words.first().prepend(text.left(lead));
    if (words.size() < 2) {
        painter.drawText(start, text);
        return;
    }
    double used = 0.0;
    for (const QString& word : std::as_const(words))
        used += metrics.horizontalAdvance(word);
    const double gap = (width - used) / double(words.size() - 1);
    double x = start.x();
    for (const QString& word : std::as_const(words)) {
        painter.drawText(QPointF(x, start.y()), word);
        x += metrics.horizontalAdvance(word) + gap;
    }
}

// A device that records text to lay it out again later (the print
// preview's) drops the direction that an override forces: there the
// override is carried out on the text first.
QString asDrawnOn(const QPainter& painter, const QString& text)
{
    return painter.paintEngine()->type() == QPaintEngine::Picture ? withOverridesApplied(text) : text;
}

} // namespace

PagePainter::PagePainter(const PageList& pages) : pages_(pages)
{
    for (const FontDef& def : pages.fonts)
        fonts_.push_back(fontFor(def));
}

void PagePainter::paint(QPainter& painter, int pageIndex) const
{
    const QPaintDevice* device = painter.device();
    const double sx = device->logicalDpiX() / mmPerInch;
    const double sy = device->logicalDpiY() / mmPerInch;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PageOp& op : pages_.pages.at(std::size_t(pageIndex))) {
        switch (op.kind) {
        case PageOp::Kind::Text:
            paintText(painter, op, sx, sy);
            break;
        case PageOp::Kind::Line:
            painter.setPen(penFor(op, sx));
            painter.drawLine(QLineF(op.x * sx, op.y * sy, (op.x + op.width) * sx, (op.y + op.height) * sy));
            break;
        case PageOp::Kind::Box:
            painter.setPen(penFor(op, sx));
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

void PagePainter::paintText(QPainter& painter, const PageOp& op, double sx, double sy) const
{
    if (op.paragraph > 0) {
        paintLines(painter, op, sx, sy);
        return;
    }
    painter.setFont(fonts_.at(op.resource));
    painter.setPen(Qt::black);
    int flags = int(op.align()) | Qt::TextDontClip;
    if (op.wordWrap)
        flags |= Qt::TextWordWrap;
    painter.drawText(toDevice(op.rect(), sx, sy), flags, asDrawnOn(painter, displayText(op.text)));
}

// Line by line, where the page builder measured them.
void PagePainter::paintLines(QPainter& painter, const PageOp& op, double sx, double sy) const
{
    const QFont& font = fonts_.at(op.resource);
    const bool justify = op.align().testFlag(Qt::AlignJustify);
    const TextFlow flow
        = flowText(op.text, font, {op.width, op.wordWrap, justify, pages_.paragraphs.at(op.paragraph - 1)});
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, painter.device());
    const double top = op.y + verticalOffset(op, flow.height) + flow.ascent;
    for (const FlowLine& line : flow.lines) {
        const double left = (op.x + line.left) * sx;
        const double width = (op.width - line.left) * sx;
        const double baseline = (top + line.top) * sy;
        if (line.justified) {
            // Word by word, so an override must be carried out on the whole line first.
            drawJustified(painter, metrics, withOverridesApplied(line.text), QPointF(left, baseline), width);
            continue;
        }
        const QString text = asDrawnOn(painter, line.text);
        double x = left;
        if (op.align() & (Qt::AlignRight | Qt::AlignHCenter)) {
            const double room = width - metrics.horizontalAdvance(text);
            x += op.align().testFlag(Qt::AlignRight) ? room : room / 2;
        }
        painter.drawText(QPointF(x, baseline), text);
    }
}

} // namespace report
