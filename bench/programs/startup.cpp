// The program's start as far as the main window activated with the
// database connected; says "activated" and ends at once.
// Usage: bench_startup DATA_FOLDER
#include "app/application.h"
#include "app/tfm_kolm.h"
#include "lookup/ado_connection.h"

#include <QEvent>
#include <cstdio>
#include <unistd.h>

namespace {

class Activated : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            auto* window = static_cast<app::TFmkolm*>(watched);
            std::fputs(window->ADOCon->isOpen() ? "activated\n" : "no database\n", stdout);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    app::Application application(argc, argv);
    if (argc != 2)
        return 2;
    app::TFmkolm Fmkolm(app::Locations::inFolder(QString::fromLocal8Bit(argv[1])));
    Activated activated;
    Fmkolm.installEventFilter(&activated);
    Fmkolm.show();
    Fmkolm.activateWindow();
    return application.exec();
}
