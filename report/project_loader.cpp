#include "report/project_loader.h"

#include "report/project_parser.h"
#include "report/project_syntax_error.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace report {

void loadProjectImages(Project& project)
{
    for (ImageFile& image : project.images) {
        if (!QFileInfo(image.path).isFile()) {
            throw ProjectSyntaxError(image.pos, QStringLiteral("the image file \"%1\" does not exist").arg(image.path));
        }
        QImageReader reader(image.path);
        image.image = reader.read();
        if (image.image.isNull()) {
            throw ProjectSyntaxError(image.pos,
                                     QStringLiteral("the file \"%1\" is not an image that can be read: %2")
                                         .arg(image.path, reader.errorString()));
        }
    }
}

Project loadProjectFile(const QString& path)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo(fullPath).isFile()) {
        throw ReportError(QStringLiteral("The following reporting project does not exist:\r\"%1\"").arg(fullPath));
    }
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ReportError(
            QStringLiteral("The reporting project \"%1\" cannot be opened: %2").arg(fullPath, file.errorString()));
    }
    // One byte more than allowed lets the parser see an oversized file as such.
    const QByteArray bytes = file.read(ProjectLimits::maxBytes + 1);
    try {
        Project project = parseProject(bytes, QFileInfo(fullPath).absolutePath());
        loadProjectImages(project);
        return project;
    } catch (const ProjectSyntaxError& error) {
        throw ReportError(
            QStringLiteral("The reporting project \"%1\" cannot be read: %2").arg(fullPath, error.message()));
    }
}

} // namespace report
