#pragma once

#include <QString>

namespace lookup {

// Why the path does not lead to a database file that can be opened: it is
// not there, it is a folder or another thing than a plain file, or it
// cannot be reached. Empty when it is a plain file.
QString databaseFileProblem(const QString& path);

} // namespace lookup
