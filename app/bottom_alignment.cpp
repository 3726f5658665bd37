/*
 * Pins a widget to the bottom of the parent it has at the time of the call, through an event
 * filter on that parent that belongs to the widget.
 */
#include "app/bottom_alignment.h"

#include <QEvent>
#include <QWidget>

namespace {

class BottomEdge : public QObject {
public:
    explicit BottomEdge(QWidget* widget) : QObject(widget), widget_(widget)
    {
        widget->parentWidget()->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        const QWidget* parent = widget_->parentWidget();
        const int height = widget_->height();
        // In a parent 300 high, a widget 40 high goes to y = 260; one taller than the parent gets
        // a negative y and loses its top.
        widget_->setGeometry(0, parent->height() - height, parent->width(), height);
    }

    QWidget* widget_;
};

} // namespace

void keepOnBottomEdge(QWidget* widget)
{
    if (widget->parentWidget())
        new BottomEdge(widget);
}
