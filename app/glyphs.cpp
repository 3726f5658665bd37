/*
 * Supplies two button icons from the desktop theme, with 16 by 16 pixel drawings as the fallback.
 */
#include "app/glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int Size = 16;

QPixmap blankGlyph()
{
    QPixmap pixmap(Size, Size);
    // A new pixmap's contents are undefined until filled; the transparent fill lets the button
    // show around the drawing.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon drawnCheckMark()
{
    QPixmap pixmap = blankGlyph();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tick;
    tick.moveTo(2.5, 8.5);
    tick.lineTo(6.5, 12.5);
    tick.lineTo(13.5, 3.5);
    p.setPen(QPen(QColor(0, 128, 0), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
    return QIcon(pixmap);
}

QIcon drawnOpenDoor()
{
    QPixmap pixmap = blankGlyph();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen one pixel wide centred on a half coordinate covers whole pixels: x = 3.5 fills column
    // 3, so upright and level edges stay sharp under antialiasing.
    p.setPen(QPen(QColor(90, 60, 30), 1));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(3.5, 1.5, 9, 13)); // the frame, light inside: the door stands open
    // The leaf covers the frame from 3.5 to 9.5 and leaves the light opening visible up to 12.5.
    QPolygonF leaf{{3.5, 1.5}, {9.5, 3.5}, {9.5, 15.5}, {3.5, 14.5}};
    p.setBrush(QColor(160, 100, 40));
    p.drawPolygon(leaf);
    p.setBrush(QColor(240, 200, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(8.2, 9), 0.9, 0.9); // the handle
    return QIcon(pixmap);
}

} // namespace

QIcon okGlyph() { return QIcon::fromTheme(QStringLiteral("dialog-ok-apply"), drawnCheckMark()); }

QIcon closeGlyph() { return QIcon::fromTheme(QStringLiteral("application-exit"), drawnOpenDoor()); }
