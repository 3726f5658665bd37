#pragma once

#include "cards/card.h"

#include <string>
#include <vector>

// Cards whose names hold what an operator may paste or a database may
// carry: quotes and SQL punctuation, a NUL, tabs, line breaks, invalid
// UTF-8, 100,000 characters. One card each, under its own case number.
namespace oddcards {

constexpr long long quotes = 201, tab = 202, lineBreaks = 203, nul = 204, nulDecoy = 205, invalidUtf8 = 206,
                    veryLong = 207;

std::string name(long long caseNumber);
std::vector<nadbavka::cards::Card> all();

} // namespace oddcards
