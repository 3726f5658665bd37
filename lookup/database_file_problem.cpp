/*
 * Checks a database path in the order stat, file type, open, and returns the first obstacle as a
 * sentence for the operator, or an empty string. A system error goes with the step that met it to
 * databaseFileErrorText, which picks the wording. runningUser supplies the name for the permission
 * messages.
 */
#include "lookup/database_file_problem.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lookup {

QString databaseFileErrorText(const QString& path, int error, FileStep step, const QString& user)
{
    if (error == ENOENT || error == ENOTDIR)
        return QStringLiteral("файл базы данных «%1» не найден").arg(path);
    if (error == EACCES || error == EPERM) {
        // stat() needs no read right on the file itself, so a refusal at this step comes from a
        // folder on the way.
        if (step == FileStep::LookUp)
            return QStringLiteral("у пользователя %1 нет права войти в одну из папок на пути к файлу базы данных «%2»")
                .arg(user, path);
        return QStringLiteral("у пользователя %1 нет права читать файл базы данных «%2»").arg(user, path);
    }
    return QStringLiteral("файл базы данных «%1» недоступен: %2")
        .arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

QString runningUser()
{
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A uid without an entry gives success with found left null, so both are tested.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString databaseFileProblem(const QString& path, struct stat* info)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat own {};
    struct stat& found = info ? *info : own;
    if (::stat(name.constData(), &found) != 0) {
        // Saved first because the calls that build the message may change errno.
        const int error = errno;
        return databaseFileErrorText(path, error, FileStep::LookUp, runningUser());
    }
    if (S_ISDIR(found.st_mode))
        return QStringLiteral("«%1» — папка, а не файл базы данных").arg(path);
    if (!S_ISREG(found.st_mode))
        return QStringLiteral("«%1» — не файл базы данных, а особый файл (устройство, канал или сокет)").arg(path);
    // Opening is the one sure test: permissions, access lists and the
    // share's own rules all have their say in it.
    const int file = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        const int error = errno;
        return databaseFileErrorText(path, error, FileStep::Read, runningUser());
    }
    ::close(file);
    return {};
}

} // namespace lookup
