/*
 * Builds a card database under a temporary name and moves it into place once it is complete. A
 * non-null insert_ marks the writer as open for cards: add() and finish() check it, and finish()
 * clears it. discard() undoes whatever stage was reached, going by which handles are still set,
 * and serves both a constructor that fails and the destructor.
 */
#include "cards/card_file_writer.h"

#include "cards/card_binding.h"
#include "cards/card_schema.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

namespace nadbavka::cards {
namespace {

// Appends to the name itself, where /= would start a new path component: "a.db" becomes
// "a.db.partial".
std::filesystem::path withSuffix(const std::filesystem::path& file, const char* suffix)
{
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// Leftovers of an interrupted run. A stale journal next to a new file would be
// taken for a hot journal and "rolled back" into it, so it goes too.
void removePartial(const std::filesystem::path& partial) noexcept
{
    // The overloads with an error code report failure without throwing, as a noexcept function
    // called from the destructor needs.
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    std::filesystem::remove(withSuffix(partial, "-journal"), ignored);
}

void refuseIfExists(const std::filesystem::path& file)
{
    if (std::filesystem::exists(file))
        throw CardFileError(file.string() + ": the file exists already; not overwriting it");
}

} // namespace

// partial_ is computed from file_, so file_ has to stay declared before it in the class.
CardFileWriter::CardFileWriter(std::filesystem::path file, ExistingFile existing)
    : file_(std::move(file)), partial_(withSuffix(file_, ".partial")), existing_(existing)
{
    if (existing_ == ExistingFile::Refuse)
        refuseIfExists(file_);
    removePartial(partial_);

    try {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (sqlite3_open_v2(partial_.c_str(), &db_, flags, nullptr) != SQLITE_OK)
            fail("cannot create the database");
        exec("PRAGMA journal_mode=DELETE");
        exec("PRAGMA cache_size=-65536"); // 64 MiB: index builds on a million rows
        exec(createCardTable.c_str());
        // Without this each insert would be a transaction of its own, with its own journal and
        // sync.
        exec("BEGIN");
        if (sqlite3_prepare_v2(db_, insertCard.data(), static_cast<int>(insertCard.size()), &insert_, nullptr)
            != SQLITE_OK)
            fail("cannot prepare the insert");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the cleanup is
        // done here.
        discard();
        throw;
    }
}

CardFileWriter::~CardFileWriter()
{
    discard();
}

void CardFileWriter::add(const Card& card)
{
    if (!insert_)
        throw CardFileError(file_.string() + ": add() after finish()");
    if (bindCard(insert_, card) != SQLITE_OK)
        fail("cannot bind a card");
    if (sqlite3_step(insert_) != SQLITE_DONE)
        fail("cannot insert a card");
    // SQLite refuses new bindings on a statement that has been stepped but not reset.
    sqlite3_reset(insert_);
    ++cardsAdded_;
}

void CardFileWriter::finish()
{
    if (!insert_)
        throw CardFileError(file_.string() + ": finish() called twice");
    sqlite3_finalize(insert_);
    // Cleared before the steps that can throw, so that discard() does not finalize it a second
    // time.
    insert_ = nullptr;
    // Built after the rows are in, which costs less than updating each index at every insert.
    for (const std::string_view createIndex : createCardIndexes)
        exec(std::string(createIndex).c_str());
    exec("COMMIT");
    if (sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close the database");
    // Cleared only after a successful close: on failure fail() still needs the handle for its
    // message and discard() for closing.
    db_ = nullptr;

    if (existing_ == ExistingFile::Refuse)
        refuseIfExists(file_); // someone may have made it meanwhile
    std::error_code error;
    std::filesystem::rename(partial_, file_, error);
    if (error)
        throw CardFileError(file_.string() + ": cannot rename the finished file: " + error.message());
}

void CardFileWriter::exec(const char* sql)
{
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

void CardFileWriter::fail(const char* doing)
{
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    throw CardFileError(partial_.string() + ": " + doing + ": " + message);
}

void CardFileWriter::discard() noexcept
{
    if (insert_)
        sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (db_) {
        sqlite3_close(db_); // an open transaction rolls back
        db_ = nullptr;
    }
    // Comes after the close, when the file is no longer in use. After a successful rename there is
    // nothing left under this name to remove.
    removePartial(partial_);
}

void writeCardFile(const std::filesystem::path& file, std::span<const Card> cards, ExistingFile existing)
{
    CardFileWriter writer(file, existing);
    for (const Card& card : cards)
        writer.add(card);
    writer.finish();
}

} // namespace nadbavka::cards
