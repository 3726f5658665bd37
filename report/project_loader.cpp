#include "report/project_loader.h"

#include "report/project_parser.h"
#include "report/project_syntax_error.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace report {
namespace {

// Qt refuses an image whose pixels would take more memory than its limit,
// and then says only that it could not read the data. The size is read from
// the file's header, before any pixel; whether it was too large shows only
// when reading fails, as a grey image takes a quarter of what colour does.
QString tooLarge(QImageReader& reader)
{
    const QSize size = reader.size();
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (!size.isValid() || limitBytes <= 0 || qint64(size.width()) * size.height() * 4 <= limitBytes)
        return {};
    return QStringLiteral("%1 × %2 pixels is more than can be held in memory (%3 MB); make it smaller, "
                          "300 pixels to the inch of paper are plenty")
        .arg(size.width())
        .arg(size.height())
        .arg(QImageReader::allocationLimit());
}

} // namespace

void loadProjectImages(Project& project)
{
    for (ImageFile& image : project.images) {
        if (!QFileInfo(image.path).isFile()) {
            throw ProjectSyntaxError(image.pos, QStringLiteral("the image file \"%1\" does not exist").arg(image.path));
        }
        QImageReader reader(image.path);
        const QString largeness = tooLarge(reader);
        image.image = reader.read();
        if (image.image.isNull() && !largeness.isEmpty()) {
            throw ProjectSyntaxError(image.pos,
                                     QStringLiteral("the image \"%1\" is too large: %2").arg(image.path, largeness));
        }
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
