/*
 * Runs an action on double-clicks through one event filter, owned by the view and shared by the
 * viewports of the view and, for a table, of its two headers.
 */
#include "app/double_clicks.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>

namespace app {

namespace {

class DoubleClicks : public QObject {
public:
    DoubleClicks(QObject* parent, std::function<void()> action) : QObject(parent), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            action_();
        // The event goes on, so the view still handles the double-click itself after the action.
        return false;
    }

private:
    std::function<void()> action_;
};

} // namespace

void onDoubleClick(QAbstractItemView* view, std::function<void()> action)
{
    auto* filter = new DoubleClicks(view, std::move(action));
    // An item view's mouse events arrive at its viewport, not at the view.
    view->viewport()->installEventFilter(filter);
    if (auto* table = qobject_cast<QTableView*>(view)) {
        table->horizontalHeader()->viewport()->installEventFilter(filter);
        table->verticalHeader()->viewport()->installEventFilter(filter);
    }
}

} // namespace app
