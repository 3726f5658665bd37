#pragma once

#include <QObject>

class QCoreApplication;

namespace app {

// The desktop's default beep, sounded through the application's one
// SystemBeep, which says so with sounded(): whoever listens hears of each
// beep, also where the desktop makes no sound.
class SystemBeep : public QObject {
    Q_OBJECT
public:
    // The application's beep, made on first use as a child of the
    // application object and freed with it.
    static SystemBeep& of(QCoreApplication& application);

    void sound();

Q_SIGNALS:
    void sounded();

private:
    explicit SystemBeep(QObject* parent) : QObject(parent) {}
};

// Sounds the running application's beep.
void beep();

} // namespace app
