/*
 * Loads cards into a new table through COPY and swaps it for the old one, all in a single
 * transaction. Construction opens the transaction, prepares the schema and starts the COPY; cards
 * are then added through a buffer, and finishing builds the indexes, grants access, swaps the
 * tables and commits. Until that commit other sessions see none of the new table. A loader
 * destroyed unfinished rolls everything back. The session must not be used for other statements
 * while the COPY is open.
 */
#include "postgres/card_loader.h"

#include "common/card_table.h"
#include "postgres/copy_line.h"
#include "postgres/pg_card_schema.h"

#include <libpq-fe.h>

#include <chrono>
#include <thread>

namespace nadbavka::pgcards {
namespace {

constexpr std::size_t copyChunk = 1 << 16;
constexpr std::chrono::minutes lockWaitLimit{5};

const std::string table(common::cardtable::postgresTableName);

// Who holds the table, for the message: "pid 123 (psql)".
std::string holders(PgSession& session)
{
    return session.scalar("SELECT string_agg(DISTINCT 'pid ' || l.pid || ' (' || coalesce(nullif("
                          "a.application_name, ''), a.usename::text, '?') || ')', ', ') FROM pg_locks l "
                          "LEFT JOIN pg_stat_activity a USING (pid) WHERE l.relation = '"
                              + table + "'::regclass AND l.granted AND l.pid <> pg_backend_pid()",
                          "looking at who holds the table");
}

} // namespace

CardLoader::CardLoader(PgSession& session, LoadOptions options) : session_(session), options_(std::move(options))
{
    session_.exec("BEGIN", "starting the transaction");
    try {
        createTable();
        session_.beginCopy(copyCards);
        copying_ = true;
    } catch (...) {
        // A constructor that throws gets no destructor call, so the transaction has to be undone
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

bool CardLoader::tableExists()
{
    // to_regclass gives NULL for an unknown name instead of an error, which would spoil the
    // transaction. The bare name is looked up through the search_path set in createTable.
    return session_.scalar("SELECT to_regclass('" + table + "') IS NOT NULL", "looking for " + table) == "t";
}

void CardLoader::createTable()
{
    const std::string schema = session_.identifier(options_.schema);
    session_.exec("CREATE SCHEMA IF NOT EXISTS " + schema, "making the schema");
    // LOCAL ends the setting with the transaction, so the session gets its old search_path back.
    session_.exec("SET LOCAL search_path = " + schema, "choosing the schema");
    if (tableExists() && !options_.replace)
        throw PgError("the table " + table + " exists already in the schema " + options_.schema + "; not replacing it");
    // The search bounds a beginning by a character that sorts after all
    // others, which only UTF-8 or an encoding of one byte a character can
    // find.
    const std::string encoding = session_.scalar("SHOW server_encoding", "asking for the encoding");
    // WIN1251 has a maximum length of 1 and passes; a multibyte encoding such as EUC_JP is
    // refused.
    if (encoding != "UTF8"
        && session_.scalar("SELECT pg_encoding_max_length(pg_char_to_encoding('" + encoding + "'))",
                           "asking for the encoding")
            != "1")
        throw PgError("the database's encoding " + encoding
                      + " is neither UTF-8 nor one byte a character: make the database in UTF8 (or WIN1251)");
    // The functions are made before the loading table, so their bodies must not be checked yet.
    session_.exec("SET LOCAL check_function_bodies = off", "making the search");
    for (const std::string& sql : searchFunctions)
        session_.exec(sql, "making the search");
    session_.exec(createLoadingTable(), "making the table");
}

void CardLoader::add(const cards::Card& card)
{
    summary_.bytesReplaced += appendCopyLine(card, buffer_);
    ++summary_.cards;
    // Data goes out in pieces of at least 64 KiB; the last, shorter piece is left to finish().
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
        session_.exec("GRANT SELECT ON " + loadingTable + " TO " + who, "letting " + role + " read the table");
    }
}

// The new table in the old one's place. The old one is locked only now,
// for as long as renaming takes: searches wait for that, not for the load.
// A session that holds it longer (a transaction left open) is waited for
// in short tries, so that the searches queued behind each try wait little,
// up to a limit.
void CardLoader::takePlace()
{
    if (tableExists()) {
        const auto giveUp = std::chrono::steady_clock::now() + lockWaitLimit;
        // A failed lock attempt aborts the transaction back to this point only; without the
        // savepoint it would cost the whole load.
        session_.exec("SAVEPOINT taking_place", "replacing the table");
        while (!session_.execUnlessLocked("SET LOCAL lock_timeout = '200ms'; LOCK TABLE " + table
                                              + " IN ACCESS EXCLUSIVE MODE",
                                          "locking the old table")) {
            // Also undoes the attempt's SET LOCAL, which is why each try sets lock_timeout again.
            session_.exec("ROLLBACK TO SAVEPOINT taking_place", "replacing the table");
            // Tested only after a failed try, so at least one is made. A try of 200 ms and a pause
            // of 300 ms come to about 600 tries in five minutes.
            if (std::chrono::steady_clock::now() > giveUp)
                throw PgError("the table " + table + " stayed in use by another session (" + holders(session_)
                              + ") for " + std::to_string(lockWaitLimit.count())
                              + " minutes; the new table was not put in its place");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        // Releasing the savepoint keeps the lock, which lasts until the transaction ends.
        session_.exec("RELEASE SAVEPOINT taking_place", "replacing the table");
        session_.exec("DROP TABLE " + table, "dropping the old table");
    }
    session_.exec("ALTER TABLE " + loadingTable + " RENAME TO " + table, "renaming the new table");
    // Index names are unique within a schema, so these become free only once the old table is
    // dropped.
    for (const std::string& index : indexNames)
        session_.exec("ALTER INDEX " + loadingTable + "_" + index + " RENAME TO " + table + "_" + index,
                      "renaming the new table's indexes");
}

LoadSummary CardLoader::finish()
{
    flush();
    // Cleared before endCopy(), so that if it throws, abandon() does not try to end the COPY a
    // second time.
    copying_ = false;
    session_.endCopy();
    session_.exec("SET LOCAL maintenance_work_mem = '256MB'", "setting up the index builds");
    for (const std::string& sql : createLoadingIndexes)
        session_.exec(sql, "building the indexes");
    grantReaders();
    // The statistics stay with the table through the rename, so searches have them from the first
    // moment.
    session_.exec("ANALYZE " + loadingTable, "gathering the planner's statistics");
    takePlace();
    session_.exec("COMMIT", "committing");
    // Set only after COMMIT succeeds; a throw from any step above leaves the rollback to the
    // destructor.
    finished_ = true;
    return summary_;
}

// Calls libpq directly and ignores failures, since it runs in a destructor and while another
// exception is being handled.
void CardLoader::abandon() noexcept
{
    PGconn* conn = session_.handle();
    if (copying_) {
        // Ending with an error text makes the server fail the COPY rather than accept the rows
        // sent so far.
        PQputCopyEnd(conn, "abandoned");
        // libpq takes no new command until the results are read to the null, so the ROLLBACK below
        // depends on this loop.
        while (PGresult* result = PQgetResult(conn))
            PQclear(result);
        copying_ = false;
    }
    PQclear(PQexec(conn, "ROLLBACK"));
    finished_ = true;
}

} // namespace nadbavka::pgcards
