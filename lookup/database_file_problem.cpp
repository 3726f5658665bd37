#include "lookup/database_file_problem.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace lookup {

QString databaseFileProblem(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return QStringLiteral("файл базы данных «%1» не найден").arg(path);
        return QStringLiteral("файл базы данных «%1» недоступен: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("«%1» — папка, а не файл базы данных").arg(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("«%1» — не файл базы данных, а особый файл (устройство, канал или сокет)").arg(path);
    return {};
}

} // namespace lookup
