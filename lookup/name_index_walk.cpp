#include "lookup/name_index_walk.h"

#include <algorithm>

namespace lookup {
namespace {

constexpr size_t MostAnyOnesFollowed = 10;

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
            || (token == LikePattern::AnyOne && ++anyOnes > MostAnyOnesFollowed))
            break;
        Item item;
        item.anyOne = token == LikePattern::AnyOne;
        size_t longest = 4;
        if (!item.anyOne) {
            for (const std::string& writing : likeVariants(token))
                item.keys.push_back(keyFor(writing, collation));
            std::sort(item.keys.begin(), item.keys.end());
            item.keys.erase(std::unique(item.keys.begin(), item.keys.end()), item.keys.end());
            longest = 0;
            for (const std::string& key : item.keys)
                longest = std::max(longest, key.size());
        }
        reach_ += longest;
        items_.push_back(std::move(item));
    }
    ++reach_;
    exactToTheEnd_ = pattern.exact() && items_.size() == head.size();
    completionFrom_.resize(items_.size() + 1);
    completionTo_.resize(items_.size() + 1);
    for (size_t i = 0; i < items_.size(); ++i) {
        completionFrom_[i] = smallestKeys_.size();
        if (!items_[i].anyOne)
            smallestKeys_ += items_[i].keys.front();
    }
    completionFrom_.back() = completionTo_.back() = smallestKeys_.size();
    for (size_t i = items_.size(); i-- > 0;)
        completionTo_[i] = items_[i].anyOne ? completionFrom_[i] : completionTo_[i + 1];
    offsets_.resize(items_.size() + 1);
}

// The part of a name's key the items can look at.
std::string_view NameIndexWalk::keyOf(std::string_view name) const
{
    if (collation_ != NameCollation::NoCase)
        return name;
    lowered_.assign(name.substr(0, reach_));
    std::transform(lowered_.begin(), lowered_.end(), lowered_.begin(), lowerAscii);
    return lowered_;
}

// How many items the key begins with; offsets_ holds where each begins.
size_t NameIndexWalk::fit(std::string_view key) const
{
    size_t pos = 0;
    strayAt_ = items_.size();
    for (size_t level = 0; level < items_.size(); ++level) {
        offsets_[level] = pos;
        if (pos >= key.size())
            return level;
        if (items_[level].anyOne) {
            const size_t before = pos;
            skipUtf8Character(key, pos);
            if (pos == before + 1 && static_cast<unsigned char>(key[before]) >= 0x80 && strayAt_ == items_.size())
                strayAt_ = level; // one byte of 0x80 or more is a stray byte
            continue;
        }
        const auto& keys = items_[level].keys;
        const auto found = std::find_if(keys.begin(), keys.end(),
                                        [&](const std::string& k) { return key.compare(pos, k.size(), k) == 0; });
        if (found == keys.end())
            return level;
        pos += found->size();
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
    if (fitted == items_.size())
        return Next::Test;
    if (items_[fitted].anyOne)
        return Next::Step; // the name ended where a character was wanted: a longer one may follow
    return backtrack(key, fitted, target);
}

NameIndexWalk::Next NameIndexWalk::afterMismatch(std::string_view name, std::string& target) const
{
    if (!exactToTheEnd_)
        return Next::Step; // the rest of the pattern decides, and a later name may pass it
    const std::string_view key = keyOf(name);
    fit(key);
    return backtrack(key, items_.size(), target); // this beginning is done: only longer names follow
}

// The smallest key after the name's that could begin as the pattern does:
// the next writing of the item at `level` (if it is a letter the name
// lacks), else the next possibility of the items before it.
NameIndexWalk::Next NameIndexWalk::backtrack(std::string_view key, size_t level, std::string& target) const
{
    if (!mayJumpAt(key, offsets_[level]))
        return Next::Step;
    for (size_t at = std::min(level + 1, items_.size()); at-- > 0;) {
        // A stray byte that "_" took may begin a character in the names that
        // follow: what comes after it no longer tells where they are.
        if (strayAt_ < at || (strayAt_ == at && items_[at].anyOne))
            return Next::Step;
        const size_t offset = offsets_[at];
        if (items_[at].anyOne) {
            // Any character went here: next comes the one after it.
            return successor(key.substr(0, offsets_[at + 1]), target) ? Next::Seek : Next::End;
        }
        const std::string_view rest = key.substr(offset);
        for (const std::string& writing : items_[at].keys) {
            if (std::string_view(writing) > rest) {
                target.assign(key.substr(0, offset));
                target += writing;
                target += completion(at + 1);
                return Next::Seek;
            }
        }
    }
    return Next::End;
}

// The smallest keys of items i.. up to the next AnyOne.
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
