/*
 * Looks for the log first, then reads the database's header.
 */
#include "lookup/wal_file.h"

#include <QFile>
#include <QFileInfo>

namespace lookup {

bool readsThroughWal(const QString& path)
{
    if (QFileInfo::exists(path + QStringLiteral("-wal")))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false; // the engine says why when it tries
    const QByteArray header = file.read(20);
    // The literal's written NUL counts, so all 16 signature bytes are compared.
    return header.size() == 20 && header.startsWith(QByteArrayLiteral("SQLite format 3\0"))
        && (header[18] == 2 || header[19] == 2);
}

} // namespace lookup
