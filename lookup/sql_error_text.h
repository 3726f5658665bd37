#pragma once

#include <QString>

class QSqlError;

namespace lookup {

// An engine's error as one line for a message box: the server's lines
// joined, without the quoted statement and the caret under it that a
// PostgreSQL error carries. An error without text (a connection that
// died without saying so) says that the connection was lost.
QString sqlErrorText(const QSqlError& error);

} // namespace lookup
