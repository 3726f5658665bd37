#include "app/application.h"

#include "app/standard_error_box.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationDisplayName(titleFor(applicationFilePath()));
    loadRussianTranslation(*this);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showStandardError(QString::fromUtf8(error.what()));
    } catch (...) {
        showStandardError(QStringLiteral("Внутренняя ошибка программы"));
    }
    return false;
}

QString Application::titleFor(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0)
        name.truncate(stop);
    return name.left(1) + name.mid(1).toLower();
}

bool Application::loadRussianTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
