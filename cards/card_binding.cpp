/*
 * Binds a card's values to the insert by position, each empty optional as NULL, and reports the
 * first bind that failed.
 */
#include "cards/card_binding.h"

#include <sqlite3.h>

namespace nadbavka::cards {
namespace {

// SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the card must stay alive and
// unchanged until the statement has been stepped.
int bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text)
{
    if (!text)
        return sqlite3_bind_null(statement, index);
    // Bound with its byte length, so the bytes go in unchanged, NULs and all.
    return sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
}

int bindNumber(sqlite3_stmt* statement, int index, const std::optional<long long>& number)
{
    if (!number)
        return sqlite3_bind_null(statement, index);
    return sqlite3_bind_int64(statement, index, *number);
}

} // namespace

int bindCard(sqlite3_stmt* insert, const Card& card)
{
    // The list is evaluated in full before the loop starts, so all four binds are tried even if
    // the first fails.
    for (const int result : {bindNumber(insert, 1, card.delo), bindText(insert, 2, card.nampns),
                             bindText(insert, 3, card.adres), bindText(insert, 4, card.pstind)})
        if (result != SQLITE_OK)
            return result;
    return SQLITE_OK;
}

} // namespace nadbavka::cards
