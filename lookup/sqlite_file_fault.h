#pragma once

#include <QString>

class QSqlDatabase;
struct sqlite3;

namespace lookup {

// The engine's handle under a Qt connection to SQLite, or null.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// What is wrong with the file itself, in Russian, when the last statement
// on the connection failed because the file is damaged, is not a database,
// or carries the journal of a write that another program left unfinished;
// an empty text for every other failure. The engine's own words follow as
// a detail.
QString sqliteFileFaultText(const QSqlDatabase& db, const QString& path);

} // namespace lookup
