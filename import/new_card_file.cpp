#include "import/new_card_file.h"

#include "cards/card_binding.h"
#include "cards/card_schema.h"
#include "import/import_error.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nadbavka::import {
namespace {

constexpr int noSymlinks = SQLITE_OPEN_NOFOLLOW;

} // namespace

NewCardFile::NewCardFile(const std::filesystem::path& file) : file_(file)
{
    try {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | noSymlinks, nullptr) != SQLITE_OK)
            fail("cannot open the new file");
        exec("PRAGMA journal_mode=OFF");
        exec("PRAGMA synchronous=OFF"); // the finished file is flushed once, before the rename
        exec("PRAGMA locking_mode=EXCLUSIVE");
        exec("PRAGMA cache_size=-16384"); // 16 MiB: the sorts that build the indexes spill to TMPDIR beyond it
        exec(cards::createCardTable.c_str());
        exec("BEGIN");
        if (sqlite3_prepare_v2(db_, cards::insertCard.data(), static_cast<int>(cards::insertCard.size()), &insert_,
                               nullptr)
            != SQLITE_OK)
            fail("cannot prepare the insert");
    } catch (...) {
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
    sqlite3_reset(insert_);
}

void NewCardFile::finish()
{
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    for (const std::string_view createIndex : cards::createCardIndexes)
        exec(std::string(createIndex).c_str());
    exec("COMMIT");
    exec("PRAGMA journal_mode=DELETE");
    if (sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close the new file");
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

namespace {

// A 32-bit digest of one index entry, its values and the row it points at:
// summed over a table and over an index, the sums agree when the index
// holds an entry for each row, with the row's values, and no other. Its
// values fit in 32 bits, so that ten million of them add up without
// overflow.
void entryDigest(sqlite3_context* context, int count, sqlite3_value** values)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    const auto mix = [&](const void* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(bytes)[i];
            hash *= 1099511628211ull;
        }
    };
    for (int i = 0; i < count; ++i) {
        const int type = sqlite3_value_type(values[i]);
        mix(&type, sizeof type);
        if (type == SQLITE_INTEGER) {
            const sqlite3_int64 number = sqlite3_value_int64(values[i]);
            mix(&number, sizeof number);
        } else if (type != SQLITE_NULL) {
            const void* bytes = type == SQLITE_BLOB ? sqlite3_value_blob(values[i]) : sqlite3_value_text(values[i]);
            const int size = sqlite3_value_bytes(values[i]);
            mix(&size, sizeof size);
            mix(bytes, static_cast<std::size_t>(size));
        }
    }
    sqlite3_result_int64(context, static_cast<sqlite3_int64>((hash ^ (hash >> 32)) & 0xffffffffu));
}

} // namespace

void checkCardFile(const std::filesystem::path& file, long long cards)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | noSymlinks, nullptr);
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const auto fail = [&](const std::string& what) {
        throw ImportError(file.string() + ": the new file fails its check: " + what);
    };
    // The first row's values, joined by '|'.
    const auto firstValues = [&](const char* sql) {
        sqlite3_stmt* raw_statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &raw_statement, nullptr) != SQLITE_OK)
            fail(std::string(sql) + ": " + sqlite3_errmsg(db.get()));
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw_statement, &sqlite3_finalize);
        if (sqlite3_step(statement.get()) != SQLITE_ROW)
            fail(std::string(sql) + ": " + sqlite3_errmsg(db.get()));
        std::string values;
        for (int i = 0; i < sqlite3_column_count(statement.get()); ++i) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), i));
            if (i > 0)
                values += '|';
            values += text ? text : "";
        }
        return values;
    };
    const auto firstValue = firstValues;
    if (opened != SQLITE_OK)
        fail(std::string("cannot open it: ") + sqlite3_errmsg(db.get()));
    // Every page read once, as integrity_check reads them, but not each
    // index entry's row looked up: that is random access all over a file
    // larger than any cache, and would cost more than the import itself.
    // Each index is instead compared with the table as a whole, in one
    // scan of each.
    if (const std::string said = firstValue("PRAGMA quick_check"); said != "ok")
        fail("PRAGMA quick_check says " + said);
    if (sqlite3_create_function(db.get(), "entry_digest", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &entryDigest,
                                nullptr, nullptr)
        != SQLITE_OK)
        fail(std::string("cannot compare the indexes: ") + sqlite3_errmsg(db.get()));
    const std::string table(common::cardtable::sqliteTableName);
    std::string tableSums = "SELECT count(*)";
    std::vector<std::pair<std::string, std::string>> indexes; // name, and the digest of its entries
    for (const std::string_view createIndex : cards::createCardIndexes) {
        // CREATE INDEX name ON cartN(columns)
        const std::string definition(createIndex);
        const std::size_t nameAt = definition.find("INDEX ") + 6;
        const std::size_t open = definition.find('('), close = definition.rfind(')');
        const std::string name = definition.substr(nameAt, definition.find(' ', nameAt) - nameAt);
        const std::string digest = "sum(entry_digest(rowid, " + definition.substr(open + 1, close - open - 1) + "))";
        tableSums += ", " + digest;
        indexes.emplace_back(name, digest);
    }
    const std::string sums = firstValues((tableSums + " FROM " + table + " NOT INDEXED").c_str());
    const std::string count = sums.substr(0, sums.find('|'));
    if (count != std::to_string(cards))
        fail(table + " holds " + count + " cards where the source has " + std::to_string(cards) + " rows");
    std::size_t at = sums.find('|');
    for (const auto& [name, digest] : indexes) {
        const std::size_t next = sums.find('|', at + 1);
        const std::string expected = sums.substr(at + 1, next - at - 1);
        at = next;
        if (firstValue(("SELECT " + digest + " FROM " + table + " INDEXED BY " + name).c_str()) != expected)
            fail("the index " + name + " does not hold the table's rows");
    }
    if (const std::string mode = firstValue("PRAGMA journal_mode"); mode != "delete")
        fail("its journal mode is " + mode + ", not delete");
}

} // namespace nadbavka::import
