#pragma once
// One card as a line of COPY's text format.

#include "cards/card.h"

#include <string>

namespace nadbavka::pgcards {

// Appends the card's line to out. A server's text holds neither a NUL nor
// bytes that are not UTF-8, both of which a card file may: each such byte
// becomes U+FFFD. Returns how many bytes were replaced.
std::size_t appendCopyLine(const cards::Card& card, std::string& out);

} // namespace nadbavka::pgcards
