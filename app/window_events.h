#pragma once

#include "app/focus_history.h"

#include <QObject>
#include <functional>

class QWidget;

namespace app {

// Turns what happens to a top-level window into its two events:
// activation, counted the way the program needs it (the first display,
// and the focus coming back from another ordinary window of the program;
// not a return from another application or from a modal box), and the
// request to close.
class WindowEvents : public QObject {
    Q_OBJECT
public:
    WindowEvents(QWidget* window, std::function<void()> onActivate, std::function<bool()> mayClose);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> onActivate_;
    std::function<bool()> mayClose_;
    FocusHistory focusHistory_;
    bool activated_ = false;
};

} // namespace app
