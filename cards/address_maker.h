#pragma once
// Fictional postal addresses in the Тальвинская область.

#include "cards/splitmix64.h"

#include <string>

namespace nadbavka::cards {

struct PostalAddress {
    std::string lines;       // two or three lines joined with '\n'
    std::string postalIndex; // six digits, "99…", matching the town or district
};

PostalAddress makeAddress(SplitMix64& random);

} // namespace nadbavka::cards
