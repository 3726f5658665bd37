#include "app/focus_home.h"

#include <QEvent>
#include <QWidget>

namespace app {

namespace {

class FocusHome : public QObject {
public:
    FocusHome(QWidget* window, QWidget* home) : QObject(window), window_(window), home_(home)
    {
        for (QWidget* control : window->findChildren<QWidget*>())
            control->installEventFilter(this);
    }

protected:
    // A hidden control hears of it before Qt looks for a new focus, so the
    // focus is home before anything else can take it. Only a control that
    // the program hides counts: every control hears the window system's
    // Hide too when the window is minimised, and then the focus stays.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || event->spontaneous() || !window_->isVisible())
            return false;
        auto* hidden = static_cast<QWidget*>(watched);
        QWidget* focus = window_->focusWidget();
        if (focus && focus != home_ && (focus == hidden || hidden->isAncestorOf(focus)) && home_->isVisible())
            home_->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QWidget* window_;
    QWidget* home_;
};

} // namespace

void installFocusHome(QWidget* window, QWidget* home)
{
    new FocusHome(window, home);
}

} // namespace app
