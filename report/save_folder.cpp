/*
 * Picks an existing folder to propose for saving, with the last one used held in a function-local
 * static.
 */
#include "report/save_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace report {
namespace {

QString& lastFolder()
{
    static QString folder;
    return folder;
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString pdfSaveFolder()
{
    if (isFolder(lastFolder()))
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

void rememberPdfSaveFolder(const QString& folder)
{
    // Made absolute, so a later change of the working directory does not move it.
    lastFolder() = QDir(folder).absolutePath();
}

} // namespace report
