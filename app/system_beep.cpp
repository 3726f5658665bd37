/*
 * Keeps one beep object as a direct child of the application: the first call creates it, later
 * calls find it with its listeners. Without an application object beep() does nothing.
 */
#include "app/system_beep.h"

#include <QApplication>

namespace app {

SystemBeep& SystemBeep::of(QCoreApplication& application)
{
    auto* beep = application.findChild<SystemBeep*>(QString(), Qt::FindDirectChildrenOnly);
    return beep ? *beep : *new SystemBeep(&application);
}

void SystemBeep::sound()
{
    QApplication::beep();
    Q_EMIT sounded();
}

void beep()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        SystemBeep::of(*application).sound();
}

} // namespace app
