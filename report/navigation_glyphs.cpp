/*
 * Supplies page-navigation icons by asking the icon theme first and handing it a self-drawn icon
 * as the fallback. The fallback's engine keeps only which arrow it stands for and works out shape
 * and colour at each painting, so it fits any size; its pixmaps go through the same painting code.
 */
#include "report/navigation_glyphs.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace report {
namespace {

const char* themeName(NavigationGlyph glyph)
{
    switch (glyph) {
    case NavigationGlyph::First:
        return "go-first";
    case NavigationGlyph::Previous:
        return "go-previous";
    case NavigationGlyph::Next:
        return "go-next";
    case NavigationGlyph::Last:
        return "go-last";
    }
    return "";
}

class GlyphEngine : public QIconEngine {
public:
    explicit GlyphEngine(NavigationGlyph glyph) : glyph_(glyph) {}

    QIconEngine* clone() const override { return new GlyphEngine(glyph_); }
    QString key() const override { return QStringLiteral("nadbavka-navigation"); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap's contents are undefined, so it is cleared before the arrow is painted on
        // it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // An arrow pointing left or right, with a bar at the end for the first
    // and last page, on a square in the middle of the rectangle.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        const QColor ink
            = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
        const qreal side = std::min(rect.width(), rect.height());
        // In a 30 by 20 rectangle the square has side 20 and starts 5 from the left.
        const QRectF square(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side);
        const QRectF glyph = square.adjusted(side * 0.22, side * 0.2, -side * 0.22, -side * 0.2);
        const bool left = glyph_ == NavigationGlyph::First || glyph_ == NavigationGlyph::Previous;
        const bool bar = glyph_ == NavigationGlyph::First || glyph_ == NavigationGlyph::Last;
        // The minimum of 1.5 takes over below a side of 12.5. At side 20 the bar is 2.4 wide and
        // the gap 1.92, so the tip for First lies 8.72 from the square's left edge.
        const qreal barWidth = bar ? std::max<qreal>(1.5, side * 0.12) : 0.0;
        const qreal gap = bar ? barWidth * 0.8 : 0.0;

        QPainterPath arrow;
        const qreal tipX = left ? glyph.left() + barWidth + gap : glyph.right() - barWidth - gap;
        const qreal baseX = left ? glyph.right() : glyph.left();
        arrow.moveTo(tipX, glyph.center().y());
        arrow.lineTo(baseX, glyph.top());
        arrow.lineTo(baseX, glyph.bottom());
        arrow.closeSubpath();
        // The bar joins the arrow's path, and the gap keeps them apart: under the path's default
        // odd-even fill an overlap would stay unpainted.
        if (bar) {
            const qreal barX = left ? glyph.left() : glyph.right() - barWidth;
            arrow.addRect(QRectF(barX, glyph.top(), barWidth, glyph.height()));
        }
        // The painter may be the caller's, so its pen, brush and hints are put back afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPath(arrow);
        painter->restore();
    }

private:
    NavigationGlyph glyph_;
};

} // namespace

QIcon navigationIcon(NavigationGlyph glyph)
{
    // The QIcon takes ownership of the engine, so nothing is deleted here.
    return QIcon::fromTheme(QLatin1String(themeName(glyph)), QIcon(new GlyphEngine(glyph)));
}

} // namespace report
