#include "app/standard_error_box.h"

#include "app/application_title.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>

namespace app {

QString standardErrorText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showStandardError(const QString& message)
{
    const QString text = standardErrorText(message);
    // The same line on standard error, for an administrator reading the session's log.
    qWarning().noquote().nospace() << QCoreApplication::applicationName() << ": " << QString(text).replace(u'\r', u' ');
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("standardErrorBox"));
    box.exec();
}

} // namespace app
