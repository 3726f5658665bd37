#pragma once

#include "lookup/database_target.h"

#include <QString>

class QSqlError;

namespace lookup {

// Why the database does not suit the program, when one of its statements
// cannot be prepared: in Russian, which table or which column is missing
// (or, for another fault, that the statement cannot be prepared), with the
// engine's own words after it as a detail.
QString unfitDatabaseText(const DatabaseTarget& target, const QString& sql, const QSqlError& error);

} // namespace lookup
