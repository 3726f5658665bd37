/*
 * Takes the title from the running executable's file: "/opt/LETTERS.new.exe" gives baseName
 * "LETTERS" and so "Letters"; an empty name stays empty.
 */
#include "app/application_title.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace app {

QString applicationTitle()
{
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

QString applicationTitleFor(const QString& executablePath)
{
    const QString name = QFileInfo(executablePath).baseName();
    return name.left(1) + name.mid(1).toLower();
}

} // namespace app
