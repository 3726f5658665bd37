/*
 * Opens a card file read-only and streams its rows to a callback, so only one card is held in
 * memory at a time. Errors from SQLite become CardFileError with the file's name and SQLite's own
 * message. The handles sit in unique_ptrs, so they are released when the callback throws as well.
 */
#include "tools/cards/card_file_reader.h"

#include "tools/cards/card_file_writer.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace nadbavka::cards {
namespace {

std::optional<std::string> textAt(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
    // SQLite gives a null pointer for a zero-length value, so an empty text comes back as "" and
    // stays apart from NULL. The length comes from SQLite, which keeps any zero bytes inside the
    // text.
    return std::string(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

std::optional<long long> numberAt(sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(row, column);
}

}  // namespace

void readCardFile(const std::filesystem::path& file, const std::function<void(const Card&)>& each)
{
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Taken over before the result is looked at: a failed open usually leaves a handle too, which
    // holds the message and must be closed.
    const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    const auto fail = [&](const char* doing) {
        throw CardFileError(file.string() + ": " + doing + ": " + sqlite3_errmsg(db.get()));
    };
    if (opened != SQLITE_OK)
        fail("cannot open it");
    sqlite3_stmt* rawRow = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT delo, nampns, adres, pstind FROM cartN", -1, &rawRow, nullptr) != SQLITE_OK)
        fail("not a card file");
    // Declared after db and so destroyed before it: sqlite3_close refuses a connection that still
    // has a statement.
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> row(rawRow, &sqlite3_finalize);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(row.get())) == SQLITE_ROW)
        each(Card{numberAt(row.get(), 0), textAt(row.get(), 1), textAt(row.get(), 2), textAt(row.get(), 3)});
    if (step != SQLITE_DONE)
        fail("cannot read its cards");
}

}  // namespace nadbavka::cards
