/*
 * Loads cards into a PostgreSQL table inside a single transaction, so other sessions see either
 * the whole load or none of it. The constructor opens the transaction, makes the table and starts
 * a COPY; add() then gathers lines in a buffer, and finish() ends the COPY, builds indexes, grants
 * access and commits. An object destroyed before finish() succeeds rolls everything back. The
 * session is held by reference and must outlive the loader.
 */
#include "tools/postgres/card_loader.h"

#include "common/card_table.h"
#include "tools/postgres/copy_line.h"
#include "tools/postgres/pg_card_schema.h"

#include <libpq-fe.h>

namespace nadbavka::pgcards {
namespace {

constexpr std::size_t copyChunk = 1 << 16;

} // namespace

CardLoader::CardLoader(PgSession& session, LoadOptions options) : session_(session), options_(std::move(options))
{
    session_.exec("BEGIN", "starting the transaction");
    try {
        createTable();
        session_.beginCopy(copyCards);
        copying_ = true;
    } catch (...) {
        // A constructor that throws never gets its destructor run, so the rollback has to happen
        // here.
        abandon();
        throw;
    }
}

CardLoader::~CardLoader()
{
    if (!finished_)
        abandon();
}

void CardLoader::createTable()
{
    const std::string schema = session_.identifier(options_.schema);
    session_.exec("CREATE SCHEMA IF NOT EXISTS " + schema, "making the schema");
    // LOCAL ends the setting with the transaction; until then the unqualified names below resolve
    // in this schema.
    session_.exec("SET LOCAL search_path = " + schema, "choosing the schema");
    const std::string table(common::cardtable::postgresTableName);
    const std::string exists
        = session_.scalar("SELECT to_regclass('" + table + "') IS NOT NULL", "looking for " + table);
    if (exists == "t" && !options_.replace)
        throw PgError("the table " + table + " exists already in the schema " + options_.schema + "; not replacing it");
    // Runs even when no table was found: a leftover domain would make CREATE DOMAIN fail.
    for (const std::string& sql : dropCardTable)
        session_.exec(sql, "dropping the old table");
    for (const std::string& sql : createCardTable)
        session_.exec(sql, "making the table");
}

void CardLoader::add(const cards::Card& card)
{
    summary_.bytesReplaced += appendCopyLine(card, buffer_);
    ++summary_.cards;
    // Checked after a whole line is appended, so a chunk can exceed 65536 bytes by part of a line.
    if (buffer_.size() >= copyChunk)
        flush();
}

void CardLoader::flush()
{
    session_.sendCopyData(buffer_);
    buffer_.clear();
}

void CardLoader::grantReaders()
{
    for (const std::string& role : options_.readers) {
        const std::string who = session_.identifier(role);
        session_.exec("GRANT USAGE ON SCHEMA " + session_.identifier(options_.schema) + " TO " + who,
                      "letting " + role + " into the schema");
        session_.exec("GRANT SELECT ON " + std::string(common::cardtable::postgresTableName) + " TO " + who,
                      "letting " + role + " read the table");
    }
}

LoadSummary CardLoader::finish()
{
    // Sends the last lines, which never reached the chunk size.
    flush();
    copying_ = false;
    session_.endCopy();
    session_.exec("SET LOCAL maintenance_work_mem = '256MB'", "setting up the index builds");
    for (const std::string& sql : createCardIndexes)
        session_.exec(sql, "building the indexes");
    grantReaders();
    session_.exec("ANALYZE " + std::string(common::cardtable::postgresTableName), "gathering the planner's statistics");
    session_.exec("COMMIT", "committing");
    // Set only after COMMIT, so an exception from an earlier step leaves the rollback to the
    // destructor.
    finished_ = true;
    return summary_;
}

void CardLoader::abandon() noexcept
{
    PGconn* conn = session_.handle();
    if (copying_) {
        PQputCopyEnd(conn, "abandoned");
        // libpq accepts no new command until PQgetResult has returned null, so the ROLLBACK
        // depends on this loop.
        while (PGresult* result = PQgetResult(conn))
            PQclear(result);
        copying_ = false;
    }
    PQclear(PQexec(conn, "ROLLBACK"));
    finished_ = true;
}

} // namespace nadbavka::pgcards
