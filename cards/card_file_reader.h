#pragma once
// Reads the rows of a pensioner database file, in the table's own order.

#include "cards/card_fields.h"

#include <filesystem>
#include <functional>

namespace nadbavka::cards {

// Calls each row in turn with the text of its four values, for the card
// rule (card_rule.h) to take: the texts are the file's bytes, unchanged; a
// case number that is not a text reads as its own digits (an integer), as
// SQLite writes it (a real: "12.5", "1.0e+20"), or as x'...' (a blob), so
// that the rule sees what the file holds and never a number made of it.
// The place names the row by its position and, where the table has one,
// its rowid. Throws CardFileError when the file cannot be read as a card
// file.
void readCardFile(const std::filesystem::path& file,
                  const std::function<void(CardFields& fields, const RowPlace& place)>& each);

} // namespace nadbavka::cards
