#pragma once
// The demo database: a few cards the README names, then generated ones.

#include "cards/card.h"
#include "cards/card_generator.h"

#include <cstdint>
#include <span>

namespace nadbavka::cards {

// Cards with known case numbers and names to try in the program. Their case
// numbers belong to them alone in the demo file (500 is shared on purpose).
std::span<const Card> memorableCards();

// Yields memorableCards() first, then generated cards, skipping any generated
// card that would take one of the memorable case numbers.
class DemoCardSource {
public:
    explicit DemoCardSource(std::uint64_t seed) : generator_(seed) {}
    Card next();

private:
    CardGenerator generator_;
    std::size_t memorableGiven_ = 0;
};

} // namespace nadbavka::cards
