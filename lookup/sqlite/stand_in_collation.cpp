/*
 * Registers a case-blind comparison under whatever collation name SQLite reports as unknown on a
 * connection. The callback must be installed before a statement needs such a name.
 */
#include "lookup/sqlite/stand_in_collation.h"

#include "lookup/sqlite/unicode_like.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace lookup {
namespace {

int compareCaseBlind(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    const std::string_view a(static_cast<const char*>(left), static_cast<size_t>(leftBytes));
    const std::string_view b(static_cast<const char*>(right), static_cast<size_t>(rightBytes));
    size_t i = 0;
    size_t j = 0;
    // Compares character by character, as the LIKE folds them; the first difference decides.
    while (i < a.size() && j < b.size()) {
        const char32_t x = foldForLike(nextUtf8Character(a, i));
        const char32_t y = foldForLike(nextUtf8Character(b, j));
        if (x != y)
            return x < y ? -1 : 1;
    }
    // One name begins with the other when folded: the shorter goes first, "an" before "Ann".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Equal when folded: the bytes decide, so that only equal names are equal.
    const int bytes = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    // "Ab" and "aB" fold alike, but byte 0x41 is below 0x61, so "Ab" goes first.
    if (bytes != 0)
        return bytes;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void defineWhenAsked(void*, sqlite3* db, int, const char* name)
{
    sqlite3_create_collation_v2(db, name, SQLITE_UTF8, nullptr, compareCaseBlind, nullptr);
}

} // namespace

bool standInForUnknownCollations(sqlite3* db)
{
    return sqlite3_collation_needed(db, nullptr, defineWhenAsked) == SQLITE_OK;
}

} // namespace lookup
