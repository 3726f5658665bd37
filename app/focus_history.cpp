#include "app/focus_history.h"

#include <QGuiApplication>

namespace app {

FocusHistory::FocusHistory(QObject* parent) : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusHistory::focusWindowChanged);
    current_ = QGuiApplication::focusWindow();
    currentKind_ = kindOf(current_);
}

void FocusHistory::focusWindowChanged(QWindow* window)
{
    // A popup menu or a tool tip is part of the window it opened from: the
    // focus that comes back from it never left that window.
    if (window == current_ || (window && (window->type() == Qt::Popup || window->type() == Qt::ToolTip)))
        return;
    previousKind_ = currentKind_;
    current_ = window;
    currentKind_ = kindOf(window);
}

FocusHistory::Kind FocusHistory::kindOf(const QWindow* window)
{
    if (!window)
        return Kind::None;
    return window->modality() == Qt::NonModal ? Kind::Ordinary : Kind::Modal;
}

} // namespace app
