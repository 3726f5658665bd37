#include "app/definition_fonts.h"

#include "app/window_definition.h"

#include <QApplication>
#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QWidget>

namespace app {

namespace {

// The pixel height a control's font is to have: that of the nearest of it
// and its parents that has a font of its own, once that one has a height.
int wantedPixelSize(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
        if (p->testAttribute(Qt::WA_SetFont)) {
            return ownPixelSize(p).value_or(-1);
        }
    }
    return -1;
}

void givePixelSize(QWidget* w, int pixels)
{
    QFont font = w->font();
    font.setPixelSize(pixels);
    w->setFont(font);
}

} // namespace

DefinitionFonts::DefinitionFonts(QWidget* window) : window_(window)
{
    qApp->installEventFilter(this);
}

DefinitionFonts::~DefinitionFonts()
{
    qApp->removeEventFilter(this);
    for (QWidget* w : std::as_const(waiting_)) {
        const auto heard = heard_.constFind(w);
        if (heard != heard_.cend() && *heard == w->font())
            continue;
        QEvent change(QEvent::FontChange);
        QCoreApplication::sendEvent(w, &change);
    }
}

bool DefinitionFonts::inWindow(const QWidget* w) const
{
    return w == window_ || window_->isAncestorOf(w);
}

bool DefinitionFonts::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // A new control takes its parent's font and lays its text out in it.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && inWindow(w))
            heard_.insert(static_cast<QWidget*>(child), w->font());
        return false;
    }
    case QEvent::DynamicPropertyChange:
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == pixelSizeProperty && inWindow(w)
            && w->testAttribute(Qt::WA_SetFont))
            if (const std::optional<int> pixels = ownPixelSize(w))
                givePixelSize(w, *pixels);
        return false;
    case QEvent::FontChange:
        return inWindow(w) && !hearsNow(w);
    default:
        return false;
    }
}

// Whether the control is to hear of its font now.
bool DefinitionFonts::hearsNow(QWidget* w)
{
    const int wanted = wantedPixelSize(w);
    if (wanted >= 0 && w->font().pixelSize() != wanted && w->testAttribute(Qt::WA_SetFont)) {
        givePixelSize(w, wanted); // it hears of the font with its height
        return false;
    }
    const auto heard = heard_.constFind(w);
    if (wanted < 0 || w->font().pixelSize() != wanted || (heard != heard_.cend() && *heard == w->font())) {
        waiting_.insert(w);
        return false;
    }
    heard_.insert(w, w->font());
    waiting_.remove(w);
    return true;
}

} // namespace app
