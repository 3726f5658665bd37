#pragma once
// Pension case numbers 1..99999 in a scrambled order, a few of them shared by
// two or more cards, as in a real card file after years of reissues.

#include "cards/splitmix64.h"

#include <array>
#include <cstdint>

namespace nadbavka::cards {

inline constexpr long long highestCaseNumber = 99999;

class CaseNumbers {
public:
    explicit CaseNumbers(std::uint64_t seed);

    // A number not handed out before, or now and then one that was. Once all
    // 99,999 are used, they come round again.
    long long next(SplitMix64& random);

private:
    long long numberAt(std::uint64_t position) const;
    std::uint32_t scramble(std::uint32_t value) const;

    std::array<std::uint32_t, 4> roundKeys_{};
    std::uint64_t handedOut_ = 0; // fresh numbers so far
};

} // namespace nadbavka::cards
