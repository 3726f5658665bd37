#include "app/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QStyle>
#include <QWidget>

namespace app {

namespace {

class FirstShowCentre : public QObject {
public:
    explicit FirstShowCentre(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_)
            return false;
        if (event->type() == QEvent::Show) {
            centre();
        } else if (event->type() == QEvent::WindowActivate) {
            // Under X the window manager's frame is known only once the
            // window is on the screen; if it makes the window too large
            // for the free area after all, fit it again, once.
            if (!freeArea().contains(window_->frameGeometry()))
                centre();
            window_->removeEventFilter(this);
        }
        return false;
    }

private:
    QRect freeArea() const
    {
        const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }

    void centre()
    {
        const QRect area = freeArea();
        if (area.isEmpty())
            return;
        // On a screen smaller than the window (a small one, or a large
        // scale factor) the window takes the free area instead of hanging
        // over its edges: the title bar and the bottom strip, which the
        // window holds on its bottom edge, stay on the screen.
        const QSize frame = window_->frameGeometry().size();
        const QSize fitting = frame.boundedTo(area.size());
        if (fitting != frame)
            window_->resize(window_->size() - (frame - fitting));
        // A window's position is its frame's, so the frame is what gets centred.
        window_->move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, fitting, area).topLeft());
    }

    QWidget* window_;
};

} // namespace

void centreAtFirstShow(QWidget* window)
{
    new FirstShowCentre(window);
}

} // namespace app
