#pragma once
// Fictional pensioner cards, one at a time, the same sequence for the same seed
// on every machine.

#include "tools/cards/card.h"
#include "tools/cards/case_numbers.h"
#include "tools/cards/splitmix64.h"

#include <cstdint>

namespace nadbavka::cards {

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

}  // namespace nadbavka::cards
