#pragma once

#include <QEvent>
#include <QObject>
#include <cstdio>
#include <unistd.h>

// Installed on a floor program's window: says "activated" when the window
// is, and ends the process at once, so that its run is timed to that moment.
class ExitWhenActivated : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            std::fputs("activated\n", stdout);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
};
