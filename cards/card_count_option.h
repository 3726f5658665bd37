#pragma once

#include "cards/card_generator.h"
#include "common/command_line.h"

#include <cstdint>

namespace nadbavka::tools {

// The value of --count N for the tools that generate cards: a whole number
// no greater than the generator's limit.
inline std::uint64_t cardCount(std::uint64_t count)
{
    if (count > cards::mostGeneratedCards)
        throw CommandLineError(cards::tooManyCards(count));
    return count;
}

} // namespace nadbavka::tools
