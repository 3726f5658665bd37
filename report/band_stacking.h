#pragma once

#include "report/project.h"

#include <cstddef>
#include <vector>

namespace report {

// Which items of a band stand directly under which, for items that grow.
// An item stands under another when it starts at or below the other's
// bottom edge and the two overlap side to side; directly, when something
// of the other is still in view from it: not all of their common width is
// covered by items that stand between them.
struct BandStacking {
    std::vector<std::size_t> order;                // the items from the top down
    std::vector<std::vector<std::size_t>> pushers; // for each item, those it stands directly under
    std::vector<std::size_t> bottomPushers;        // those the band's bottom edge stands directly under
};

struct StackingLimits {
    static constexpr std::size_t maxLinks = 2'000'000;
};

// Throws ReportError when the items stand under one another in more ways
// than StackingLimits allow.
BandStacking stackingOf(const Band& band);

} // namespace report
