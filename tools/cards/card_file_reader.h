#pragma once
// Reads the cards of a pensioner database file, in the table's own order.

#include "tools/cards/card.h"

#include <filesystem>
#include <functional>

namespace nadbavka::cards {

// Calls each card in turn; the texts are the file's bytes, unchanged.
// Throws CardFileError when the file cannot be read as a card file.
void readCardFile(const std::filesystem::path& file, const std::function<void(const Card&)>& each);

}  // namespace nadbavka::cards
