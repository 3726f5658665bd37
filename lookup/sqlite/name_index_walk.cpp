#include "lookup/sqlite/name_index_walk.h"

#include "lookup/sqlite/canonical_forms.h"

#include <algorithm>

namespace lookup {
namespace {

constexpr size_t mostAnyOnesFollowed = 10;

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

std::string keyFor(std::string writing, NameCollation collation)
{
    if (collation == NameCollation::NoCase)
        std::transform(writing.begin(), writing.end(), writing.begin(), lowerAscii);
    return writing;
}

char32_t characterOf(std::string_view writing)
{
    size_t pos = 0;
    return nextUtf8Character(writing, pos);
}

void keepSmaller(std::string& best, std::string candidate)
{
    if (best.empty() || candidate < best)
        best = std::move(candidate);
}

} // namespace

NameIndexWalk::NameIndexWalk(const LikePattern& pattern, NameCollation collation) : collation_(collation)
{
    const std::u32string_view head = pattern.head();
    size_t anyOnes = 0;
    for (const char32_t token : head) {
        // A stray byte can begin a longer character, and NOCASE compares
        // nothing after a NUL: the walk follows the pattern only up to them.
        // After many "_" nearly every name begins differently: reading them
        // all is cheaper than seeking past each.
        if (isStrayByte(token) || (token == 0 && collation == NameCollation::NoCase)
            || (token == LikePattern::anyOneWildcard && ++anyOnes > mostAnyOnesFollowed))
            break;
        Item item;
        // A mark that NFC left on its own in the pattern is a character the
        // walk cannot place: any one will do.
        item.anyOne = token == LikePattern::anyOneWildcard || isCombiningMark(token);
        item.standsIn = item.anyOne && token != LikePattern::anyOneWildcard;
        if (!item.anyOne) {
            std::vector<std::pair<std::string, bool>> keys; // and whether it writes the letter alone
            for (const std::string& variant : likeVariants(token)) {
                const char32_t letter = characterOf(variant);
                for (const char32_t lead : leadsOf(letter))
                    keys.emplace_back(keyFor(utf8Writing(lead), collation), lead == letter);
                for (const char32_t mark : marksOf(letter))
                    item.ownMarks.push_back(mark);
            }
            // Sorted, a writing of the letter itself before the same key as a lead only.
            std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
                return a.first < b.first || (a.first == b.first && a.second > b.second);
            });
            for (const auto& [key, itself] : keys) {
                if (!item.keys.empty() && item.keys.back() == key)
                    continue;
                item.keys.push_back(key);
                item.writesLetter.push_back(itself);
            }
            std::sort(item.ownMarks.begin(), item.ownMarks.end());
            item.ownMarks.erase(std::unique(item.ownMarks.begin(), item.ownMarks.end()), item.ownMarks.end());
            for (const char32_t mark : item.ownMarks)
                item.ownMarkKeys.push_back(utf8Writing(mark)); // code point order is byte order
        }
        items_.push_back(std::move(item));
    }
    exactToTheEnd_ = pattern.exact() && items_.size() == head.size();
    // A beginning of "_" alone that does not end the pattern never gives a
    // place to seek to: every name that is long enough is tested, every
    // other stepped over. Reading the "_" of each name before the LIKE
    // does would be work for nothing.
    if (!exactToTheEnd_ && std::all_of(items_.begin(), items_.end(), [](const Item& item) { return item.anyOne; }))
        items_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        const bool last = i + 1 == items_.size();
        if (last && !exactToTheEnd_)
            item.marks = items_.size() == head.size() ? Marks::Any : Marks::Uncertain;
        else if (!last && items_[i + 1].anyOne)
            item.marks = Marks::Uncertain;
        else
            item.marks = item.anyOne ? Marks::IfCombines : Marks::Own;
    }
    completionFrom_.resize(items_.size() + 1);
    completionTo_.resize(items_.size() + 1);
    for (size_t i = 0; i < items_.size(); ++i) {
        completionFrom_[i] = smallestKeys_.size();
        if (!items_[i].anyOne)
            smallestKeys_ += items_[i].keys.front();
    }
    completionFrom_.back() = completionTo_.back() = smallestKeys_.size();
    for (size_t i = items_.size(); i-- > 0;) {
        // A mark of the letter before may come before this one's smallest key.
        const bool markFirst = i > 0 && !items_[i - 1].ownMarkKeys.empty() && !items_[i].anyOne
            && items_[i - 1].ownMarkKeys.front() < items_[i].keys.front();
        completionTo_[i] = items_[i].anyOne || markFirst ? completionFrom_[i] : completionTo_[i + 1];
    }
    offsets_.resize(items_.size() + 1);
    leadEnds_.resize(items_.size());
    for (int byte = 0; byte < 256; ++byte)
        markLeads_[byte] = mayStartMark(static_cast<unsigned char>(byte));
}

// The character the "_" at `level` took in the key just fitted.
char32_t NameIndexWalk::takenBy(std::string_view key, size_t level) const
{
    size_t pos = offsets_[level];
    return nextUtf8Character(key, pos);
}

// The key of a name in the index's order.
std::string_view NameIndexWalk::keyOf(std::string_view name) const
{
    if (collation_ != NameCollation::NoCase)
        return name;
    lowered_.assign(name);
    std::transform(lowered_.begin(), lowered_.end(), lowered_.begin(), lowerAscii);
    return lowered_;
}

// Past the combining marks that may stand after item `level`'s character.
size_t NameIndexWalk::skipMarks(std::string_view key, size_t level, size_t pos) const
{
    const Item& item = items_[level];
    while (pos < key.size() && markLeads_[static_cast<unsigned char>(key[pos])]) {
        size_t next = pos;
        const char32_t c = nextUtf8Character(key, next);
        if (!isCombiningMark(c))
            break;
        switch (item.marks) {
        case Marks::Own:
            if (!std::binary_search(item.ownMarks.begin(), item.ownMarks.end(), c))
                return pos;
            break;
        case Marks::IfCombines:
            if (!combinesWithMarks(takenBy(key, level)))
                return pos;
            break;
        case Marks::Uncertain:
            uncertain_ = true;
            return pos;
        case Marks::Any:
            return pos; // the pattern's beginning is done: the rest is the LIKE's
        }
        pos = next;
    }
    return pos;
}

// How many items the key begins with; offsets_ holds where each begins.
size_t NameIndexWalk::fit(std::string_view key) const
{
    size_t pos = 0;
    strayAt_ = items_.size();
    exactItems_ = items_.size();
    uncertain_ = false;
    for (size_t level = 0; level < items_.size(); ++level) {
        offsets_[level] = pos;
        if (pos >= key.size())
            return level;
        if (items_[level].anyOne) {
            const size_t before = pos;
            skipUtf8Character(key, pos);
            if (items_[level].standsIn && exactItems_ == items_.size())
                exactItems_ = level; // the LIKE compares the mark itself
            if (pos == before + 1 && static_cast<unsigned char>(key[before]) >= 0x80 && strayAt_ == items_.size())
                strayAt_ = level; // one byte of 0x80 or more is a stray byte
        } else {
            const auto& keys = items_[level].keys;
            const auto found = std::find_if(keys.begin(), keys.end(),
                                            [&](const std::string& k) { return key.compare(pos, k.size(), k) == 0; });
            if (found == keys.end())
                return level;
            pos += found->size();
            if (!items_[level].writesLetter[static_cast<size_t>(found - keys.begin())] && exactItems_ == items_.size())
                exactItems_ = level; // only with the marks after it, which the LIKE reads itself
        }
        leadEnds_[level] = pos;
        if (pos < key.size() && markLeads_[static_cast<unsigned char>(key[pos])]) {
            pos = skipMarks(key, level, pos);
            if (uncertain_) {
                exactItems_ = std::min(exactItems_, level); // the items after it were not fitted
                return items_.size();
            }
        }
    }
    offsets_[items_.size()] = pos;
    return items_.size();
}

// Whether the index orders every name that shares the key up to offset and
// differs from there on by those bytes alone. NOCASE stops comparing at a
// NUL both share; RTRIM sorts names that differ only in trailing blanks as
// equals, in no order of their own.
bool NameIndexWalk::mayJumpAt(std::string_view key, size_t offset) const
{
    switch (collation_) {
    case NameCollation::Binary:
        return true;
    case NameCollation::NoCase:
        return offset <= key.find('\0');
    case NameCollation::RTrim:
        return offset < key.find_last_not_of(' ') + 1;
    }
    return false;
}

NameIndexWalk::Next NameIndexWalk::after(std::string_view name, std::string& target) const
{
    const std::string_view key = keyOf(name);
    const size_t fitted = fit(key);
    if (uncertain_ || fitted == items_.size())
        return Next::Test;
    if (items_[fitted].anyOne)
        return Next::Step; // the name ended where a character was wanted: a longer one may follow
    return backtrack(key, fitted, target);
}

NameIndexWalk::Next NameIndexWalk::afterMismatch(std::string_view name, std::string& target) const
{
    if (!exactToTheEnd_ || uncertain_)
        return Next::Step; // the rest of the pattern decides, and a later name may pass it
    const std::string_view key = keyOf(name);
    fit(key);
    return backtrack(key, items_.size(), target); // this beginning is done: only longer names follow
}

// The smallest key after the name's that could begin as the pattern does.
// A name may go its own way at the start of item 0, and after each item's
// character and after each of its marks: another character that begins a
// writing of the item's letter (for "_", the next character), or a mark
// that may follow there, or the next item's start. The last such place
// that offers something after the key's own decides: what it gives is
// smaller than what any place before it could.
NameIndexWalk::Next NameIndexWalk::backtrack(std::string_view key, size_t level, std::string& target) const
{
    // A stray byte that "_" took may begin a character in the names that
    // follow: what comes after it no longer tells where they are.
    if (strayAt_ < items_.size() || !mayJumpAt(key, offsets_[level]))
        return Next::Step;
    std::string best;
    for (size_t i = std::min(level, items_.size()); i-- > 0;) {
        // The places after item i's character, the last first.
        places_.clear();
        for (size_t at = leadEnds_[i];; skipUtf8Character(key, at)) {
            places_.push_back(at);
            if (at >= offsets_[i + 1])
                break;
        }
        for (size_t p = places_.size(); p-- > 0;) {
            considerMarks(key, places_[p], i, best);
            if (i + 1 < items_.size())
                consider(key, places_[p], i + 1, best);
            if (!best.empty()) {
                target = std::move(best);
                return Next::Seek;
            }
        }
    }
    if (!items_.empty())
        consider(key, 0, 0, best);
    if (best.empty())
        return Next::End;
    target = std::move(best);
    return Next::Seek;
}

// Item `level` beginning at `at` with a character after the key's own there.
void NameIndexWalk::consider(std::string_view key, size_t at, size_t level, std::string& best) const
{
    const std::string_view rest = key.substr(at);
    if (items_[level].anyOne) {
        // Any character went here: next comes the one after it.
        size_t end = at;
        std::string after;
        if (rest.empty())
            keepSmaller(best, std::string(key) + '\0');
        else if (skipUtf8Character(key, end), successor(key.substr(0, end), after))
            keepSmaller(best, std::move(after));
        return;
    }
    for (const std::string& writing : items_[level].keys) {
        if (std::string_view(writing) > rest) {
            std::string candidate(key.substr(0, at));
            candidate += writing;
            candidate += completion(level + 1);
            keepSmaller(best, std::move(candidate));
            return;
        }
    }
}

// A mark after item `level`'s character, at `at`, after the key's own there.
void NameIndexWalk::considerMarks(std::string_view key, size_t at, size_t level, std::string& best) const
{
    const Item& item = items_[level];
    const std::string_view rest = key.substr(at);
    std::string_view mark;
    switch (item.marks) {
    case Marks::Own: {
        const auto found = std::upper_bound(item.ownMarkKeys.begin(), item.ownMarkKeys.end(), rest,
                                            [](std::string_view a, const std::string& b) { return a < b; });
        if (found != item.ownMarkKeys.end())
            mark = *found;
        break;
    }
    case Marks::IfCombines:
        if (combinesWithMarks(takenBy(key, level)))
            mark = firstMarkAfter(rest);
        break;
    case Marks::Uncertain:
    case Marks::Any:
        mark = firstMarkAfter(rest);
        break;
    }
    if (!mark.empty())
        keepSmaller(best, std::string(key.substr(0, at)) + std::string(mark));
}

// The smallest keys of items i.. up to the next anyOneWildcard, or to where a mark
// could come first.
std::string_view NameIndexWalk::completion(size_t item) const
{
    return std::string_view(smallestKeys_).substr(completionFrom_[item], completionTo_[item] - completionFrom_[item]);
}

// The smallest key after every key that begins with prefix.
bool NameIndexWalk::successor(std::string_view prefix, std::string& target) const
{
    target.assign(prefix);
    while (!target.empty() && static_cast<unsigned char>(target.back()) == 0xFF)
        target.pop_back();
    if (target.empty())
        return false;
    target.back() = static_cast<char>(static_cast<unsigned char>(target.back()) + 1);
    if (collation_ == NameCollation::NoCase && target.back() >= 'A' && target.back() <= 'Z')
        target.back() = '['; // capitals sort as small letters: the next key after '@' is '['
    return true;
}

} // namespace lookup
