/*
 * Keeps a PostgreSQL database of generated cards ready for the benchmarks, one database for each
 * number of cards. Preparing it first looks for a whole one from an earlier run and otherwise
 * drops, creates and fills it anew. The generator is seeded alike on each run, so a card's case
 * number can be worked out again without asking the server.
 */
#include "postgres_bench_data.h"

#include "cards/card_generator.h"
#include "postgres/card_loader.h"

#include <cstdio>

namespace {

using nadbavka::pgcards::PgSession;

// The load benchmark writes the same number out by hand, for its sample and for its --replace run,
// so a change here must be made there too.
constexpr std::uint64_t seed = 7; // the SQLite benchmarks' cards

QString databaseName(int cards)
{
    return QStringLiteral("nadbavka_bench_%1").arg(cards);
}

std::string conninfo(const QString& database)
{
    // The server's address must end at the port, since the slash and the database are appended
    // here.
    return (postgresBenchServer() + QLatin1Char('/') + database).toStdString();
}

bool databaseThere(const QString& database)
{
    // Asked through the postgres database, because the one looked for may not exist to connect to.
    PgSession admin(conninfo(QStringLiteral("postgres")));
    return !admin
                .scalar("SELECT 1 FROM pg_database WHERE datname = " + admin.literal(database.toStdString()),
                        "looking for the database")
                .empty();
}

// Both tables with every card, and the table in the form that the loader
// makes now: its folded names, its search.
bool holds(PgSession& db, int cards)
{
    const std::string count = std::to_string(cards);
    // to_regclass gives NULL for a missing table where a count would fail, so this test stands
    // first and && keeps the counts from running without their tables.
    return db.scalar("SELECT to_regclass('cartn') IS NOT NULL AND to_regclass('plain_cards') IS NOT NULL "
                     "AND to_regprocedure('cartn_search(integer,text,integer)') IS NOT NULL "
                     "AND to_regclass('cartn_initial') IS NOT NULL",
                     "looking at the tables")
        == "t"
        && db.scalar("SELECT count(*) FROM cartn", "counting") == count
        && db.scalar("SELECT count(*) FROM plain_cards", "counting") == count
        && db.scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 'cartn'::regclass "
                     "AND attname = 'nampns_folded'",
                     "looking at the folded names")
        == "1";
}

} // namespace

QString postgresBenchServer()
{
    return qEnvironmentVariable("NADBAVKA_BENCH_POSTGRES");
}

QString postgresBenchDatabase(int cards)
{
    return postgresBenchServer() + QLatin1Char('/') + databaseName(cards);
}

void preparePostgresBenchDatabase(int cards)
{
    const QString name = databaseName(cards);
    if (databaseThere(name)) {
        // This session lasts only for the block: PostgreSQL refuses to drop a database that others
        // are still connected to.
        PgSession db(conninfo(name));
        if (holds(db, cards))
            return;
    }
    std::fprintf(stderr, "loading %d cards into %s...\n", cards, qPrintable(name));
    {
        PgSession admin(conninfo(QStringLiteral("postgres")));
        // Dropping and creating go as separate commands, since PostgreSQL allows neither inside a
        // transaction block.
        admin.exec("DROP DATABASE IF EXISTS " + name.toStdString(), "dropping");
        admin.exec("CREATE DATABASE " + name.toStdString(), "creating");
    }
    PgSession db(conninfo(name));
    {
        nadbavka::pgcards::CardLoader loader(db, {});
        nadbavka::cards::CardGenerator generator(seed);
        for (int i = 0; i < cards; ++i)
            loader.add(generator.next());
        loader.finish();
    }
    // Copied from the loaded table, so both searches meet the same cards; it has to follow the
    // loader's finish.
    db.exec("CREATE TABLE plain_cards AS SELECT delo, nampns::text AS nampns, adres, pstind FROM cartn",
            "making the plain table");
    db.exec("VACUUM ANALYZE plain_cards", "vacuuming");
}

qlonglong generatedCaseNumber(int cards)
{
    nadbavka::cards::CardGenerator generator(seed);
    // For 1000000 cards the loop passes over 499999 and the next one, the 500000th, is taken.
    // Below four cards it is the first.
    for (int i = 1; i < cards / 2; ++i)
        generator.next();
    return *generator.next().delo;
}
