#pragma once

#include <QString>

namespace lookup {

// Where the pensioner database lives, read from the fixed connection
// string: an SQLite file path, or postgresql://user@host:port/dbname.
// The string never carries a password; the database client's own
// password file or the system's authentication supplies it.
struct DatabaseTarget {
    enum class Engine { Sqlite, Postgres };

    Engine engine = Engine::Sqlite;
    QString path; // SQLite
    QString host; // PostgreSQL
    int port = 5432;
    QString database;
    QString user;

    // Throws lookup::Error on a string it cannot read.
    static DatabaseTarget parse(const QString& connectionString);

    // For messages: the file, or user@host:port/dbname. Never a secret.
    QString describe() const;
};

} // namespace lookup
