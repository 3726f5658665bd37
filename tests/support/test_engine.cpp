/*
 * Reads from the environment which database engine the tests use and whether the PostgreSQL
 * settings are there. Only the exact value "postgres" selects PostgreSQL; an unset variable or
 * another spelling gives SQLite.
 */
#include "support/test_engine.h"

#include <QtGlobal>

Engine engineUnderTest()
{
    return qEnvironmentVariable("NADBAVKA_TEST_ENGINE") == QLatin1String("postgres") ? Engine::Postgres
                                                                                     : Engine::Sqlite;
}

QString engineName(Engine engine)
{
    return engine == Engine::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString postgresUnavailable()
{
    // The message names the first variable that is unset or empty. An empty result means that all
    // are set, not that the server answers.
    for (const char* name :
         {"NADBAVKA_PG_HOST", "NADBAVKA_PG_PORT", "NADBAVKA_PG_DATABASE", "NADBAVKA_PG_ADMIN", "NADBAVKA_PG_CTL"}) {
        if (qEnvironmentVariableIsEmpty(name))
            return QStringLiteral("no PostgreSQL server for the tests (%1 is not set): run them with tools/run-tests, "
                                  "or start one with tools/ci/service-postgres")
                .arg(QLatin1String(name));
    }
    return {};
}
