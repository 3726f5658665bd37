#pragma once

#include <QString>

namespace lookup {

// True if SQLite would read this database through a write-ahead log: its
// header says WAL mode (the format versions at bytes 18 and 19 are 2), or
// a log file lies beside it. A reader of such a file works with the log's
// shared-memory index beside it and creates both files when they are
// missing, and from a read-only folder it cannot read the file at all.
bool readsThroughWal(const QString& path);

} // namespace lookup
