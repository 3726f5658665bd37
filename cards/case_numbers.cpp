#include "cards/case_numbers.h"

namespace nadbavka::cards {
namespace {

// One card in this many reuses an earlier number; both then share it, so about
// twice this share of the cards has a twin.
constexpr std::uint64_t reuseOneIn = 50;

// A Feistel network on 18-bit values is a bijection of [0, 2^18) whatever the
// round function; walking the cycle until the value falls below 99,999 turns it
// into a bijection of [0, 99999).
constexpr unsigned halfBits = 9;
constexpr std::uint32_t halfMask = (1u << halfBits) - 1;

std::uint32_t roundFunction(std::uint32_t half, std::uint32_t key)
{
    std::uint32_t x = (half ^ key) * 0x9E3779B1u;
    x ^= x >> 15;
    return x & halfMask;
}

} // namespace

CaseNumbers::CaseNumbers(std::uint64_t seed)
{
    SplitMix64 keys(seed ^ 0xC0FFEE5EEDULL);
    for (std::uint32_t& key : roundKeys_)
        key = static_cast<std::uint32_t>(keys.next());
}

long long CaseNumbers::next(SplitMix64& random)
{
    if (handedOut_ > 0 && random.chance(1, reuseOneIn))
        return numberAt(random.below(handedOut_));
    return numberAt(handedOut_++);
}

long long CaseNumbers::numberAt(std::uint64_t position) const
{
    auto value = static_cast<std::uint32_t>(position % highestCaseNumber);
    do
        value = scramble(value);
    while (value >= highestCaseNumber);
    return value + 1;
}

std::uint32_t CaseNumbers::scramble(std::uint32_t value) const
{
    std::uint32_t left = value >> halfBits;
    std::uint32_t right = value & halfMask;
    for (const std::uint32_t key : roundKeys_) {
        const std::uint32_t mixed = left ^ roundFunction(right, key);
        left = right;
        right = mixed;
    }
    return (left << halfBits) | right;
}

} // namespace nadbavka::cards
