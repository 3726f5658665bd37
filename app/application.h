#pragma once

#include <QApplication>

// The application object: its title follows the executable's name, an
// error that escapes a handler is shown in the standard error box and the
// program goes on, and Qt's own texts are Russian like the program's.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The file name without folder and without anything from its first
    // full stop on, every character after the first in lower case.
    static QString titleFor(const QString& executablePath);

    // Loads Qt's Russian translation, with OK in Cyrillic letters; false if
    // it is not installed.
    static bool loadRussianTranslation(QCoreApplication& app);
};
