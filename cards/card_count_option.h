#pragma once

#include "cards/card_generator.h"
#include "common/tool_main.h"

#include <cstdint>
#include <iostream>

namespace nadbavka::tools {

// The value of --count N for the tools that generate cards: a whole number
// no greater than the generator's limit; false, after saying why, when not.
inline bool takeCardCount(const char* value, std::uint64_t& into)
{
    if (!takeNumber("--count", value, into))
        return false;
    if (into > cards::mostGeneratedCards) {
        std::cerr << cards::tooManyCards(into);
        return false;
    }
    return true;
}

} // namespace nadbavka::tools
