/*
 * Replaces the focus event that a control gets on window activation with one of
 * Qt::OtherFocusReason, if the focus was given while the window was inactive. The window's Show
 * event connects to its QWindow, whose focusObjectChanged then marks the control in given_. The
 * marked control's next FocusIn clears the mark, and is replaced only if activation caused it.
 */
#include "app/deferred_focus.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace app {

namespace {

class DeferredFocus : public QObject {
public:
    explicit DeferredFocus(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_) {
            // The native handle is sure to exist only once the window is shown; a repeated Show
            // with the same handle must not connect a second time.
            if (event->type() == QEvent::Show)
                watch(window_->windowHandle());
            return false;
        }
        if (watched != given_ || event->type() != QEvent::FocusIn)
            return false;
        // This also takes the filter off the control, so the replacement sent below does not come
        // back through here.
        forget();
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
            return false;
        QFocusEvent programs(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &programs);
        // The original event ends here, or the control would hear of the focus twice.
        return true;
    }

private:
    // Qt tells of a focus given in an inactive window only through the
    // window's focus object.
    void watch(QWindow* handle)
    {
        if (!handle || handle == handle_)
            return;
        if (handle_)
            disconnect(handle_, nullptr, this, nullptr);
        handle_ = handle;
        connect(handle, &QWindow::focusObjectChanged, this, &DeferredFocus::focusObjectChanged);
    }

    void focusObjectChanged(QObject* object)
    {
        if (object == given_)
            return; // the activation that delivers it
        forget();
        if (window_->isActiveWindow())
            return;
        given_ = qobject_cast<QWidget*>(object);
        if (given_)
            given_->installEventFilter(this); // the last filter installed hears first
    }

    void forget()
    {
        if (given_)
            given_->removeEventFilter(this);
        given_ = nullptr;
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
    QPointer<QWidget> given_;
};

} // namespace

void deliverDeferredFocus(QWidget* window)
{
    new DeferredFocus(window);
}

} // namespace app
