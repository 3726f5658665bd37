/*
 * Gives a test a role and a schema under one random name, set up and removed through admin
 * sessions that each last for one operation. The constructor makes the role and loads the cards,
 * replaceWith() runs the same load with replace set, and the destructor drops both. The server's
 * address and the admin's name come from environment variables.
 */
#include "support/postgres_cards.h"

#include "postgres/card_loader.h"

#include <QProcess>
#include <QUuid>
#include <QtGlobal>

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// A session of its own each time: a test may have restarted the server.
nadbavka::pgcards::PgSession adminSession()
{
    return nadbavka::pgcards::PgSession(QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 connect_timeout=10")
                                            .arg(env("NADBAVKA_PG_HOST"), env("NADBAVKA_PG_PORT"),
                                                 env("NADBAVKA_PG_DATABASE"), env("NADBAVKA_PG_ADMIN"))
                                            .toStdString());
}

} // namespace

// Id128 gives hex digits without braces or dashes, so the name is "nbt_" and 16 of them: 20
// characters, within PostgreSQL's limit of 63 bytes and valid in SQL without quotes. The role is
// made before load(), which names it as a reader.
PostgresCards::PostgresCards(const std::vector<nadbavka::cards::Card>& cards)
    : name_(QStringLiteral("nbt_") + QUuid::createUuid().toString(QUuid::Id128).left(16))
{
    // Its own schema alone: nothing that others left in public can stand in.
    adminSession().exec("CREATE ROLE " + name_.toStdString() + " LOGIN; ALTER ROLE " + name_.toStdString()
                            + " SET search_path = " + name_.toStdString(),
                        "making the test's role");
    load(cards, false);
}

PostgresCards::~PostgresCards()
{
    // An exception that left a destructor would terminate the test program, so a failed clean-up
    // only logs a warning.
    try {
        nadbavka::pgcards::PgSession admin = adminSession();
        // The schema goes first, as PostgreSQL refuses to drop a role that still has privileges on
        // existing objects.
        admin.exec("DROP SCHEMA IF EXISTS " + name_.toStdString() + " CASCADE", "dropping the test's schema");
        admin.exec("DROP ROLE IF EXISTS " + name_.toStdString(), "dropping the test's role");
    } catch (const std::exception& e) {
        qWarning("PostgresCards: %s", e.what());
    }
}

QString PostgresCards::connectionString() const
{
    return connectionStringFor(name_);
}

QString PostgresCards::connectionStringFor(const QString& role) const
{
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(role, env("NADBAVKA_PG_HOST"), env("NADBAVKA_PG_PORT"), env("NADBAVKA_PG_DATABASE"));
}

void PostgresCards::load(const std::vector<nadbavka::cards::Card>& cards, bool replace)
{
    nadbavka::pgcards::PgSession admin = adminSession();
    nadbavka::pgcards::CardLoader loader(
        admin, {.schema = name_.toStdString(), .replace = replace, .readers = {name_.toStdString()}});
    for (const nadbavka::cards::Card& card : cards)
        loader.add(card);
    loader.finish();
}

void PostgresCards::replaceWith(const std::vector<nadbavka::cards::Card>& cards)
{
    load(cards, true);
}

void PostgresCards::asAdmin(const QString& sql)
{
    // Each call opens a new session, so the path is set in the same exec as the statements, and a
    // session setting made in one call is gone in the next.
    adminSession().exec("SET search_path = " + name_.toStdString() + "; " + sql.toStdString(),
                        "the test's own statements");
}

void PostgresCards::controlServer(const char* action)
{
    QProcess ctl;
    ctl.start(env("NADBAVKA_PG_CTL"), {QString::fromLatin1(action)});
    // waitForFinished is also false when the script could not be started, so that ends the test
    // program too.
    if (!ctl.waitForFinished(60000) || ctl.exitStatus() != QProcess::NormalExit || ctl.exitCode() != 0)
        qFatal("the tests' PostgreSQL server did not %s: %s", action, ctl.readAllStandardError().constData());
}
