/*
 * Fills a new card database in one transaction and checks the result afterwards. The constructor
 * sets up the connection, the table and the insert statement; add() runs once a card; finish()
 * builds the indexes, commits and closes, after which add() must not be called. checkCardFile then
 * reads the closed file over a connection of its own. Failures are thrown as ImportError.
 */
#include "tools/import/new_card_file.h"

#include "tools/cards/card_binding.h"
#include "tools/cards/card_schema.h"
#include "tools/import/import_error.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace nadbavka::import {
namespace {

constexpr int noSymlinks = SQLITE_OPEN_NOFOLLOW;

} // namespace

NewCardFile::NewCardFile(const std::filesystem::path& file) : file_(file)
{
    try {
        // Without SQLITE_OPEN_CREATE the file must exist already; an empty one counts as an empty
        // database.
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | noSymlinks, nullptr) != SQLITE_OK)
            fail("cannot open the new file");
        // With no journal there is no rolling back: after a failure the file is good only for
        // deletion.
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=OFF"); // the finished file is flushed once, before the rename
        exec("PRAGMA locking_mode=EXCLUSIVE");
        exec("PRAGMA cache_size=-65536"); // 64 MiB: the index builds on a million rows
        exec(cards::createCardTable.c_str());
        exec("BEGIN");
        if (sqlite3_prepare_v2(db_, cards::insertCard.data(), static_cast<int>(cards::insertCard.size()), &insert_,
                               nullptr)
            != SQLITE_OK)
            fail("cannot prepare the insert");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(db_);
        throw;
    }
}

NewCardFile::~NewCardFile()
{
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

void NewCardFile::add(const cards::Card& card)
{
    if (cards::bindCard(insert_, card) != SQLITE_OK)
        fail("cannot take a card");
    if (sqlite3_step(insert_) != SQLITE_DONE)
        fail("cannot write a card");
    // The statement must be reset before the next card can be bound to it.
    sqlite3_reset(insert_);
}

void NewCardFile::finish()
{
    // Finalized first, since sqlite3_close fails while a statement is open. The pointer is cleared
    // so that the destructor does not finalize it again.
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    for (const std::string_view createIndex : cards::createCardIndexes)
        exec(std::string(createIndex).c_str());
    exec("COMMIT");
    // After the commit, because SQLite does not change the journal mode inside a transaction.
    exec("PRAGMA journal_mode=DELETE");
    if (sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close the new file");
    // Cleared only once the close succeeded; until then fail() needs the handle for its message
    // and the destructor closes it.
    db_ = nullptr;
}

void NewCardFile::exec(const char* sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

void NewCardFile::fail(const char* doing)
{
    throw ImportError(file_.string() + ": " + doing + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

void checkCardFile(const std::filesystem::path& file, long long cards)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | noSymlinks, nullptr);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const auto fail = [&](const std::string& what) {
        throw ImportError(file.string() + ": the new file fails its check: " + what);
    };
    // Runs a statement and gives the first column of its first row as text, "" for NULL. A
    // statement that gives no row is a failure, so it suits only queries that answer with at least
    // one.
    const auto firstValue = [&](const char* sql) {
        sqlite3_stmt* raw_statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &raw_statement, nullptr) != SQLITE_OK)
            fail(std::string(sql) + ": " + sqlite3_errmsg(db.get()));
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw_statement, &sqlite3_finalize);
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            fail(std::string(sql) + ": " + sqlite3_errmsg(db.get()));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        return std::string(text ? text : "");
    };
    if (opened != SQLITE_OK)
        fail(std::string("cannot open it: ") + sqlite3_errmsg(db.get()));
    // integrity_check looks up every index entry's row: through a mapping of
    // the file that costs no read for each page it visits again.
    firstValue("PRAGMA mmap_size=2147418112");
    // A sound file answers with the single row "ok"; otherwise the first problem found goes into
    // the error.
    if (const std::string said = firstValue("PRAGMA integrity_check"); said != "ok")
        fail("PRAGMA integrity_check says " + said);
    const std::string table(common::cardtable::sqliteTableName);
    if (const std::string count = firstValue(("SELECT count(*) FROM " + table).c_str()); count != std::to_string(cards))
        fail(table + " holds " + count + " cards where the source has " + std::to_string(cards) + " rows");
    // WAL is the mode a database file itself remembers, so a fresh connection would report it
    // here.
    if (const std::string mode = firstValue("PRAGMA journal_mode"); mode != "delete")
        fail("its journal mode is " + mode + ", not delete");
}

} // namespace nadbavka::import
