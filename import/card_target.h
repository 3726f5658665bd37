#pragma once
// Where the cards go: the pensioner database file, or a table on a
// PostgreSQL server. Nothing the program reads changes before finish().

#include "cards/card.h"
#include "import/card_figures.h"
#include "import/import_options.h"
#include "import/progress.h"

#include <memory>
#include <string>

namespace nadbavka::import {

class CardTarget {
public:
    virtual ~CardTarget() = default;
    virtual void add(cards::Card&& card) = 0;
    // After the last card, of `rows` the source had: puts the new cards in
    // place of the old ones. Dropping the target without it leaves the old ones.
    virtual void finish(long long rows, Progress& progress) = 0;
    // "/srv/nadbavka/DATA/carta.db", for the summary.
    virtual std::string description() const = 0;
    // The figures of the cards it holds now, which the new ones must not
    // leave far behind; none when it holds none. lookAtOldCards() starts
    // finding them, while the source is read; oldCards() waits for them.
    virtual void lookAtOldCards() {}
    virtual std::optional<CardFigures> oldCards() = 0;
    // What the summary should add, if anything.
    virtual std::string remark() const { return {}; }
};

// Checks the target at once, before any reading.
std::unique_ptr<CardTarget> openCardTarget(const ImportOptions& options);

} // namespace nadbavka::import
