#pragma once

#include <QString>

struct stat;

namespace lookup {

// Why the path does not lead to a database file that this user can read:
// it is not there, it is a folder or another thing than a plain file, the
// user may not read it or not reach it, or it cannot be reached for another
// reason. Empty when it is a plain file the user may read; `info` then
// holds what stat() said of it.
QString databaseFileProblem(const QString& path, struct stat* info = nullptr);

// Where on the way to the file the system refused.
enum class FileStep {
    LookUp, // finding the file: stat()
    Read,   // opening it for reading
};

// The words for the system's error (an errno value) at that step, naming
// the user the program runs as where permissions stopped it.
QString databaseFileErrorText(const QString& path, int error, FileStep step, const QString& user);

// The name of the user the program runs as (its number where it has none).
QString runningUser();

} // namespace lookup
