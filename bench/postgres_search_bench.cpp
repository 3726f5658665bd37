// Search latency on a PostgreSQL server through the program's own record
// source: the pensioner table as nadbavka-load-postgres makes it, beside the
// same cards in a plain citext column (the obvious schema, which no index
// can serve). Skipped unless NADBAVKA_BENCH_POSTGRES names a server and a
// role that may create databases: postgresql://USER@HOST:PORT.
#include "lookup/ado_connection.h"
#include "lookup/ado_query.h"
#include "lookup/pensioner_query.h"
#include "record_sources.h"
#include "results.h"
#include "tools/cards/card_generator.h"
#include "tools/postgres/card_loader.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using nadbavka::pgcards::PgSession;

using Search = BenchSearch;

constexpr std::uint64_t defaultSeed = 7; // the SQLite benchmark's cards

QString server()
{
    return qEnvironmentVariable("NADBAVKA_BENCH_POSTGRES");
}
QString databaseName(int cards, bool citext)
{
    return QStringLiteral("nadbavka_bench_%1%2").arg(citext ? QStringLiteral("citext_") : QString()).arg(cards);
}
std::string conninfo(const QString& database)
{
    return (server() + QLatin1Char('/') + database).toStdString();
}

// The case number of the card in the middle of the generated sequence.
qlonglong existingCaseNumber(int cards)
{
    nadbavka::cards::CardGenerator generator(defaultSeed);
    for (int i = 1; i < cards / 2; ++i)
        generator.next();
    return *generator.next().delo;
}

// Whether the database is there from an earlier run, whole: its cards
// counted, its name column of the type it should have and, for the
// program's schema, its names folded in NFC as the loader folds them now.
bool holds(const QString& database, int cards, const std::string& nameType)
{
    PgSession admin(conninfo(QStringLiteral("postgres")));
    if (admin.scalar("SELECT 1 FROM pg_database WHERE datname = " + admin.literal(database.toStdString()), "looking")
            .empty())
        return false;
    PgSession db(conninfo(database));
    return db.scalar("SELECT to_regclass('cartn') IS NOT NULL", "looking") == "t"
        && db.scalar("SELECT count(*) FROM cartn", "counting") == std::to_string(cards)
        && db.scalar("SELECT atttypid::regtype::text FROM pg_attribute "
                     "WHERE attrelid = 'cartn'::regclass AND attname = 'nampns'",
                     "looking at the name column")
        == nameType
        && (nameType != "nampns_text"
            || db.scalar("SELECT count(*) FROM pg_indexes WHERE indexname = 'cartn_nampns_folded' "
                         "AND indexdef LIKE '%nampns_nfc(%'",
                         "looking at the folded names")
                == "1");
}

void makeDatabase(int cards)
{
    const QString name = databaseName(cards, false);
    std::fprintf(stderr, "loading %d cards into %s...\n", cards, qPrintable(name));
    {
        PgSession admin(conninfo(QStringLiteral("postgres")));
        admin.exec("DROP DATABASE IF EXISTS " + name.toStdString(), "dropping");
        admin.exec("CREATE DATABASE " + name.toStdString(), "creating");
    }
    PgSession db(conninfo(name));
    nadbavka::pgcards::CardLoader loader(db, {});
    nadbavka::cards::CardGenerator generator(defaultSeed);
    for (int i = 0; i < cards; ++i)
        loader.add(generator.next());
    loader.finish();
    db.exec("VACUUM ANALYZE cartn", "vacuuming");
}

// The same cards with nampns a citext in the same collation.
void makeCitextCopy(int cards)
{
    const QString name = databaseName(cards, true);
    {
        PgSession admin(conninfo(QStringLiteral("postgres")));
        admin.exec("DROP DATABASE IF EXISTS " + name.toStdString(), "dropping");
        admin.exec("CREATE DATABASE " + name.toStdString() + " TEMPLATE " + databaseName(cards, false).toStdString(),
                   "copying");
    }
    PgSession db(conninfo(name));
    db.exec("CREATE EXTENSION IF NOT EXISTS citext; "
            "ALTER TABLE cartn ALTER COLUMN nampns TYPE citext COLLATE \"ru-RU-x-icu\" USING nampns::text; "
            "DROP DOMAIN nampns_text CASCADE; "
            "CREATE INDEX cartn_nampns ON cartn (nampns)",
            "making the citext copy");
    db.exec("VACUUM ANALYZE cartn", "vacuuming");
}

QString key(int cards, const Search& search, bool citext)
{
    return QStringLiteral("%1|%2|%3").arg(cards).arg(QString::fromLatin1(search.name)).arg(citext);
}

void measure(benchmark::State& state, int cards, Search search, bool citext, double pd)
{
    timeSearch(state, recordSourceOn(server() + QLatin1Char('/') + databaseName(cards, citext)), search, pd,
               key(cards, search, citext));
}

std::vector<int> sizes()
{
    return benchSizes(QStringLiteral("100000,1000000"));
}

void registerAll()
{
    for (const int cards : sizes()) {
        if (!holds(databaseName(cards, false), cards, "nampns_text"))
            makeDatabase(cards);
        if (!holds(databaseName(cards, true), cards, "citext"))
            makeCitextCopy(cards);
        const double existing = double(existingCaseNumber(cards));
        for (const Search& search : benchSearches()) {
            const std::string name
                = QStringLiteral("postgres/%1/%2").arg(cards).arg(QString::fromLatin1(search.name)).toStdString();
            const double pd = search.byCaseNumber && !search.missing ? existing : 0.0;
            benchmark::RegisterBenchmark((name + "/ours").c_str(), measure, cards, search, false, pd)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
            benchmark::RegisterBenchmark((name + "/citext").c_str(), measure, cards, search, true, pd)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(cards >= 1000000 ? 3 : 10);
        }
    }
}

void printSummary()
{
    std::printf("\n%-9s %-26s %10s %12s\n", "cards", "search", "ours ms", "citext ms");
    for (const int cards : sizes()) {
        for (const Search& search : benchSearches()) {
            const double ours = Results::instance().medianMs(key(cards, search, false));
            const double citext = Results::instance().medianMs(key(cards, search, true));
            if (ours >= 0)
                std::printf("%-9d %-26s %10.3f %12.3f\n", cards, search.name, ours, citext);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (server().isEmpty()) {
        std::printf("bench_search_postgres: skipped: set NADBAVKA_BENCH_POSTGRES=postgresql://USER@HOST:PORT "
                    "(a role that may create databases) to measure the searches on a PostgreSQL server\n");
        return 0;
    }
    try {
        registerAll();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search_postgres: %s\n", e.what());
        return 1;
    }
    runBenchmarks(argc, argv, printSummary);
    closeRecordSources();
    return 0;
}
