#pragma once
// A card's values bound to the four parameters of insertCard.

#include "cards/card.h"

struct sqlite3_stmt;

namespace nadbavka::cards {

// The texts go in as their bytes, unchanged (NULs and all); an empty
// optional is NULL. Gives SQLite's result code.
int bindCard(sqlite3_stmt* insert, const Card& card);

} // namespace nadbavka::cards
