#include "app/application.h"

#include "app/message_boxes.h"

#include <QByteArray>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

namespace app {

namespace {

// Qt's Russian catalogue leaves the OK button in Latin letters. Russian
// Windows and office programs write it in Cyrillic, "ОК": it looks the
// same, and a Russian screen reader then says it as a Russian word. Qt's
// own text and that of the GNOME desktop theme (with its mnemonic) both.
class CyrillicOk : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("ОК");
        if (qstrcmp(context, "QGnomeTheme") == 0 && qstrcmp(sourceText, "&OK") == 0)
            return QStringLiteral("&ОК");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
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

bool Application::loadRussianTranslation(QCoreApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    // The translator installed last is asked first.
    return QCoreApplication::installTranslator(translator) && QCoreApplication::installTranslator(new CyrillicOk(&app));
}

} // namespace app
