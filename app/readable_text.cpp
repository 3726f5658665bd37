#include "app/readable_text.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <optional>

namespace app {

namespace {

// What reads as plain text by the usual measure of contrast (4.5 : 1).
constexpr double readableContrast = 4.5;

double luminance(const QColor& colour)
{
    const auto channel = [](float c) { return c <= 0.04045f ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Which colour of a palette a control paints its text in, and on which
// surface: a text box on its own base, a push button on its face, any
// other control on the surface of the nearest control that fills one.
struct TextOnSurface {
    const QWidget* surface;
    QPalette::ColorRole surfaceRole;
    QPalette::ColorRole textRole;
};

const QWidget* filledSurface(const QWidget* control)
{
    const QWidget* w = control;
    while (!w->autoFillBackground() && !w->isWindow() && w->parentWidget())
        w = w->parentWidget();
    return w;
}

std::optional<TextOnSurface> textOnSurface(const QWidget* control)
{
    if (qobject_cast<const QHeaderView*>(control) || qobject_cast<const QPushButton*>(control))
        return TextOnSurface{control, QPalette::Button, QPalette::ButtonText};
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractScrollArea*>(control))
        return TextOnSurface{control, QPalette::Base, QPalette::Text};
    if (qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control)) {
        const QWidget* surface = filledSurface(control);
        return TextOnSurface{surface, surface->backgroundRole(), control->foregroundRole()};
    }
    return std::nullopt;
}

} // namespace

void keepTextReadable(QWidget* control)
{
    const std::optional<TextOnSurface> pair = textOnSurface(control);
    if (!pair)
        return;
    const QPalette systemColours = QApplication::palette(pair->surface);
    QPalette palette = control->palette();
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor surface = pair->surface->palette().color(group, pair->surfaceRole);
        const QColor text = palette.color(group, pair->textRole);
        if (surface == systemColours.color(group, pair->surfaceRole) || contrast(text, surface) >= readableContrast)
            continue;
        const QColor black(Qt::black), white(Qt::white);
        palette.setColor(group, pair->textRole, contrast(black, surface) >= contrast(white, surface) ? black : white);
        changed = true;
    }
    if (changed)
        control->setPalette(palette);
}

} // namespace app
