// A reference for start-up: a bare Qt program that opens an empty window;
// says "activated" when it is and ends at once.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {

class Activated : public QObject {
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    Activated activated;
    window.installEventFilter(&activated);
    window.resize(780, 529);
    window.show();
    window.activateWindow();
    return app.exec();
}
