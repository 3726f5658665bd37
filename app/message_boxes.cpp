#include "app/message_boxes.h"

#include "app/application_title.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMessageBox>

namespace app {
namespace {

// No parent: the box is centred on the screen, not on the window.
void showBox(QMessageBox::Icon icon, const QString& text, const QString& name)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok);
    box.setObjectName(name);
    box.exec();
}

} // namespace

void showMessage(const QString& text)
{
    showBox(QMessageBox::NoIcon, text, QStringLiteral("plainMessageBox"));
}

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
    showBox(QMessageBox::Critical, text, QStringLiteral("standardErrorBox"));
}

} // namespace app
