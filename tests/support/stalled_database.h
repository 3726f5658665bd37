#pragma once

#include "support/card_store.h"

#include <QProcess>
#include <QString>
#include <vector>

// The database stops answering while this lives, as it does when another
// program or a server in trouble holds it: on SQLite another process (the
// sqlite3 shell) holds the file's exclusive lock in BEGIN EXCLUSIVE; on
// PostgreSQL the server process of the program's own session is stopped
// (SIGSTOP), or, with Server, that session is ended (as a restart ends it)
// and the postmaster stopped, so that the new session the program then
// needs never starts. Resumed (SIGCONT, the lock released) at the end.
class StalledDatabase {
public:
    enum class What { Session, Server };

    explicit StalledDatabase(CardStore& store, What what = What::Session);
    ~StalledDatabase();
    StalledDatabase(const StalledDatabase&) = delete;
    StalledDatabase& operator=(const StalledDatabase&) = delete;

private:
    QProcess writer_;
    std::vector<qint64> stopped_;
};
