#include "app/window_events.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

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
    case QEvent::Show:
        if (!shown_) {
            shown_ = true;
            if (window_->property("position").toString() == QLatin1String("poScreenCenter"))
                centreOnScreen();
        }
        break;
    case QEvent::WindowActivate:
        if (!activated_ || focusHistory_.before(window_->windowHandle()) == FocusHistory::Kind::Ordinary) {
            activated_ = true;
            onActivate_();
        }
        break;
    case QEvent::Close:
        if (!mayClose_()) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void WindowEvents::centreOnScreen()
{
    const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window's position is its frame's, so the frame is what gets centred.
    window_->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window_->frameGeometry().size(), area).topLeft());
}
