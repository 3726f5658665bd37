#pragma once

#include <QString>

// The database engine a test program runs against: SQLite files of its
// own, or, with NADBAVKA_TEST_ENGINE=postgres, schemas of its own on the
// tests' PostgreSQL server (tools/ci/service-postgres).
enum class Engine { Sqlite, Postgres };

Engine engineUnderTest();
QString engineName(Engine engine);

// Why the tests' server cannot be reached; empty when it can.
QString postgresUnavailable();

// Skips the test unless it runs against that engine.
#define REQUIRE_ENGINE(engine, why)                                                                                    \
    do {                                                                                                               \
        if (engineUnderTest() != (engine))                                                                             \
            QSKIP(qPrintable(QStringLiteral("%1 only: %2").arg(engineName(engine), QStringLiteral(why))));             \
    } while (false)

// Skips the test when it runs against the server and the server is missing.
#define REQUIRE_SERVER_IF_POSTGRES()                                                                                   \
    do {                                                                                                               \
        if (engineUnderTest() == Engine::Postgres && !postgresUnavailable().isEmpty())                                 \
            QSKIP(qPrintable(postgresUnavailable()));                                                                  \
    } while (false)
