// The floor for start-up: a bare Qt program that opens an empty window
// (with "text": one line of text, so that it loads a font as well); says
// "activated" when it is and ends at once.
#include <QApplication>
#include <QEvent>
#include <QLabel>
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
    if (argc > 1) {
        auto* label = new QLabel(QStringLiteral("Введите номер пенсионного дела"), &window);
        label->adjustSize();
    }
    Activated activated;
    window.installEventFilter(&activated);
    window.resize(780, 529);
    window.show();
    window.activateWindow();
    return app.exec();
}
