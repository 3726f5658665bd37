#include "lookup/sqlite_file_fault.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace lookup {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString sqliteFileFaultText(const QSqlDatabase& db, const QString& path)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle)
        return {};
    const int code = sqlite3_extended_errcode(handle);
    const QString detail = QStringLiteral(" (сообщение SQLite: %1)").arg(QString::fromUtf8(sqlite3_errmsg(handle)));
    // A writer that ended in the middle of a write left its journal beside
    // the file; the engine would roll the write back, which a connection
    // that only reads must not do, and without it the file is half written.
    if (code == SQLITE_READONLY_ROLLBACK)
        return QStringLiteral("запись в файл базы данных «%1» прервалась на середине, рядом остался её журнал "
                              "«%1-journal», а программа только читает и чужую запись не откатывает: откройте файл "
                              "командой sqlite3 '%1' \"PRAGMA quick_check\" от имени того, кто может писать в его "
                              "папку (журнал тогда откатится), или положите на место исправную копию")
                   .arg(path)
            + detail;
    if ((code & 0xff) == SQLITE_CORRUPT)
        return QStringLiteral("файл базы данных «%1» повреждён: положите на его место исправную копию").arg(path)
            + detail;
    if (code == SQLITE_NOTADB)
        return QStringLiteral("«%1» — не файл базы данных SQLite, или его начало повреждено").arg(path) + detail;
    return {};
}

} // namespace lookup
