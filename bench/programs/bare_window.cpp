// A reference for start-up: a bare Qt program that opens an empty window;
// says "activated" when it is and ends at once.
#include "exit_when_activated.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    ExitWhenActivated activated;
    window.installEventFilter(&activated);
    window.resize(780, 529);
    window.show();
    window.activateWindow();
    return app.exec();
}
