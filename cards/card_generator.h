#pragma once
// Fictional pensioner cards, one at a time, the same sequence for the same seed
// on every machine.

#include "cards/card.h"
#include "cards/case_numbers.h"
#include "cards/splitmix64.h"

#include <cstdint>
#include <string>

namespace nadbavka::cards {

// The most cards the tools generate. Case numbers have five digits, so ten
// million cards already give each number to a hundred cards; the benchmarks
// need a million or ten million, and a file of ten million is about 1.5 GB.
// A count past this is a slip of the keyboard, not a card file anyone needs.
inline constexpr std::uint64_t mostGeneratedCards = 10'000'000;

// Why a --count past it is refused.
inline std::string tooManyCards(std::uint64_t count)
{
    return "--count " + std::to_string(count) + ": at most " + std::to_string(mostGeneratedCards)
        + " cards; case numbers have five digits, so ten million cards already give each number to a hundred "
          "cards";
}

class CardGenerator {
public:
    explicit CardGenerator(std::uint64_t seed);

    // Every field is set: a case number 1..99999, "Фамилия Имя Отчество" with
    // the three words agreeing in gender, an address and its postal index.
    Card next();

private:
    std::string personName();

    SplitMix64 random_;
    CaseNumbers caseNumbers_;
};

} // namespace nadbavka::cards
