#pragma once

#include <QApplication>

namespace app {

// The application object: an error that escapes a handler is shown in the
// standard error box and the program goes on, and Qt's own texts are
// Russian like the program's. It sets no display name: Qt would add it to
// every window's caption. The boxes take the application's title
// (applicationTitle) themselves.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Loads Qt's Russian translation, with OK in Cyrillic letters; false if
    // it is not installed.
    static bool loadRussianTranslation(QCoreApplication& app);
};

} // namespace app
