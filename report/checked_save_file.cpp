#include "report/checked_save_file.h"

#include <cerrno>
#include <cstring>

namespace report {

CheckedSaveFile::CheckedSaveFile(const QString& path) : QSaveFile(path) {}

bool CheckedSaveFile::open(OpenMode mode)
{
    errno = 0;
    if (QSaveFile::open(mode))
        return true;
    noteFailure(errno);
    return false;
}

// commit() knows only of writes that failed, not of the last flush that
// it makes itself: a file that was held in the buffer all along, and was cut
// short on its way to the disk, would take the place of the old one.
bool CheckedSaveFile::finish()
{
    if (!flush()) {
        noteFailure(errno);
        cancelWriting();
    }
    return commit();
}

qint64 CheckedSaveFile::writeData(const char* data, qint64 length)
{
    const qint64 written = QSaveFile::writeData(data, length);
    if (written < length)
        noteFailure(errno);
    return written;
}

// The first failure is the one that tells why; later writes only repeat it.
void CheckedSaveFile::noteFailure(int error)
{
    failed_ = true;
    if (error_ == 0)
        error_ = error;
}

QString CheckedSaveFile::failure() const
{
    return fileFailure(error_, errorString());
}

QString fileFailure(int error, const QString& otherwise)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("на диске нет свободного места");
    case EDQUOT:
        return QStringLiteral("исчерпана квота на диске");
    case EFBIG:
        return QStringLiteral("файл больше, чем позволено записать");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет права на запись");
    case ENOENT:
        return QStringLiteral("такой папки нет");
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case 0:
        return otherwise;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace report
