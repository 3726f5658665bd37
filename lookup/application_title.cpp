/*
 * Turns the executable's path into a window title: "/opt/OTVET.bin" loses its folder and
 * everything from the first dot, then becomes "Otvet".
 */
#include "lookup/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace lookup {

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

QString applicationTitleFor(const QString& executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype stop = name.indexOf(QLatin1Char('.'));
    if (stop >= 0)
        name.truncate(stop);
    return name.left(1) + name.mid(1).toLower();
}

} // namespace lookup
