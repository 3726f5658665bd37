#pragma once

class QSqlDatabase;

namespace lookup {

// The socket of an open PostgreSQL connection of Qt's driver, or -1.
int serverSocket(const QSqlDatabase& db);

} // namespace lookup
