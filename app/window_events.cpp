#include "app/window_events.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace {

// Remembers what kind of window last had the focus before the present one.
// Qt tells of the new focus window only after the window was activated, so
// at activation both the present and the one before it are looked at.
class FocusHistory : public QObject {
public:
    enum class Kind { None, Ordinary, Modal };

    static FocusHistory& instance()
    {
        static auto* history = new FocusHistory;
        return *history;
    }

    // What had the focus before the given window took it.
    Kind before(const QWindow* window) const { return current_ == window ? previousKind_ : currentKind_; }

private:
    FocusHistory() : QObject(QCoreApplication::instance())
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            // A popup menu or a tool tip is part of the window it opened from:
            // the focus that comes back from it never left that window.
            if (window == current_ || (window && (window->type() == Qt::Popup || window->type() == Qt::ToolTip)))
                return;
            previousKind_ = currentKind_;
            current_ = window;
            currentKind_ = kindOf(window);
        });
        current_ = QGuiApplication::focusWindow();
        currentKind_ = kindOf(current_);
    }

    static Kind kindOf(const QWindow* window)
    {
        if (!window)
            return Kind::None;
        return window->modality() == Qt::NonModal ? Kind::Ordinary : Kind::Modal;
    }

    QPointer<QWindow> current_;
    Kind currentKind_ = Kind::None;
    Kind previousKind_ = Kind::None;
};

} // namespace

WindowEvents::WindowEvents(QWidget* window, std::function<void()> onActivate, std::function<bool()> mayClose)
    : QObject(window), window_(window), onActivate_(std::move(onActivate)), mayClose_(std::move(mayClose))
{
    FocusHistory::instance();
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
        if (!activated_ || FocusHistory::instance().before(window_->windowHandle()) == FocusHistory::Kind::Ordinary) {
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
