/*
 * Maps a running page index to a letter and a page within it, and draws that page. The constructor
 * works out where each letter starts; paint() finds the letter by binary search and builds its
 * pages again unless they are among the few kept.
 */
#include "batch/letters_source.h"

#include "batch/letter_plan.h"
#include "common/error.h"
#include "letter/letter_pages.h"

#include <algorithm>

namespace batch {

LettersSource::LettersSource(const LetterPlan& plan, const letter::LetterPages& pages, std::vector<int> letterPages,
                             bool duplex)
    : plan_(plan), pages_(pages), letterPages_(std::move(letterPages))
{
    int next = 0;
    for (std::size_t i = 0; i < letterPages_.size(); ++i) {
        // Letters of 3, 2 and 1 pages start at 0, 4 and 6 with duplex, and the total is 7; page 3
        // is blank.
        if (duplex && next % 2 == 1)
            ++next; // the blank back of the letter before
        firstPages_.push_back(next);
        next += letterPages_[i];
    }
    firstPages_.push_back(next);
}

LettersSource::~LettersSource() = default;

QPageLayout LettersSource::layout() const
{
    return pages_.project().activeReport().page;
}

int LettersSource::letterOf(int index) const
{
    // The last entry is the total and is left out of the search. For starts 0, 4 and 6, index 3
    // gives letter 0; with no letters the result is -1.
    const auto after = std::upper_bound(firstPages_.begin(), firstPages_.end() - 1, index);
    return int(after - firstPages_.begin()) - 1;
}

constexpr std::size_t lettersKept = 4;

// The pointer returned holds only until the next call, which may reorder or drop entries.
const LettersSource::Built* LettersSource::builtLetter(int letter)
{
    const auto kept
        = std::find_if(built_.begin(), built_.end(), [letter](const Built& b) { return b.letter == letter; });
    if (kept != built_.end()) {
        std::rotate(built_.begin(), kept, kept + 1); // the latest first
        return &built_.front();
    }
    Built fresh{letter, nullptr, nullptr};
    try {
        fresh.pages = std::make_unique<report::PageList>(pages_.pagesFor(plan_.letters[std::size_t(letter)].pensioner));
    } catch (const common::Error&) {
        return nullptr; // built once before, so this does not happen; a page left white if it does
    }
    fresh.painter = std::make_unique<report::PagePainter>(*fresh.pages);
    // The list runs from latest to oldest, so the last is the one longest undrawn.
    if (built_.size() == lettersKept)
        built_.pop_back();
    built_.insert(built_.begin(), std::move(fresh));
    return &built_.front();
}

void LettersSource::paint(QPainter& painter, int index)
{
    const int letter = letterOf(index);
    if (letter < 0 || letter >= int(letterPages_.size()))
        return;
    const int page = index - firstPages_[std::size_t(letter)];
    if (page >= letterPages_[std::size_t(letter)])
        return; // a blank back
    if (const Built* built = builtLetter(letter); built && page < built->pages->pageCount())
        built->painter->paint(painter, page);
}

} // namespace batch
