#include "app/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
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
        if (watched == window_ && event->type() == QEvent::Show) {
            centre();
            window_->removeEventFilter(this);
        }
        return false;
    }

private:
    void centre()
    {
        const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        // A window's position is its frame's, so the frame is what gets centred.
        window_->move(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window_->frameGeometry().size(), area).topLeft());
    }

    QWidget* window_;
};

} // namespace

void centreAtFirstShow(QWidget* window)
{
    new FirstShowCentre(window);
}

} // namespace app
