/*
 * Filters the events of one top-level window, passing on the activations that count and asking
 * leave before a close.
 */
#include "app/window_events.h"

#include <QCloseEvent>
#include <QWidget>

namespace app {

WindowEvents::WindowEvents(QWidget* window, std::function<void()> onActivate, std::function<bool()> mayClose)
    : QObject(window), window_(window), onActivate_(std::move(onActivate)), mayClose_(std::move(mayClose))
{
    window->installEventFilter(this);
}

bool WindowEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        // The first activation passes without asking the focus history.
        if (!activated_ || focusHistory_.before(window_->windowHandle()) == FocusHistory::Kind::Ordinary) {
            activated_ = true;
            onActivate_();
        }
        break;
    case QEvent::Close:
        if (!mayClose_()) {
            // Returning true keeps the refused close from the window's own handler.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace app
