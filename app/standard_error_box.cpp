#include "app/standard_error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

QString standardErrorText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showStandardError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), standardErrorText(message),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("standardErrorBox"));
    box.exec();
}
