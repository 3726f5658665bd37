#pragma once

#include "lookup/sqlite/unicode_like.h"

#include <string>
#include <string_view>
#include <vector>

namespace lookup {

// The orders in which a name index can hold texts: SQLite's built-in
// collations. Blobs are always in byte order.
enum class NameCollation { Binary, NoCase, RTrim };

// Where a walk of a name index goes next for one LIKE pattern, after the
// name it has just read. Each name is seen as its key in the index's
// order (NOCASE: ASCII letters in lower case; RTRIM: without trailing
// blanks), in which that order is plain byte order; a jump is made only
// where the key decides it, so a name is never passed over that could match.
//
// The LIKE compares names as NFC writes them, and the index holds them as
// they were stored, perhaps decomposed: a letter of the pattern may stand
// in a name as any character that begins a writing of it (Ё as Е followed
// by U+0308), followed by combining marks. The walk reads each letter so,
// seeks only to the smallest key such a writing can have, and where a
// mark makes the name's reading uncertain it lets the LIKE decide and
// steps on.
class NameIndexWalk {
public:
    NameIndexWalk(const LikePattern& pattern, NameCollation collation);

    enum class Next {
        Test, // the name begins as the pattern does: test it whole
        Step, // go on to the next entry
        Seek, // no entry before `target` can match: continue from there
        End,  // no later entry in this order can match
    };

    // The smallest key that a matching name can have.
    std::string start() const { return std::string(completion(0)); }
    // After reading a name (text in this order, or a blob's bytes).
    Next after(std::string_view name, std::string& target) const;
    // After Test: how much of the pattern's head the name was found to begin
    // with, as the LIKE reads a name in NFC (one that NFC writes otherwise
    // the LIKE reads whole).
    size_t fittedTokens() const { return exactItems_; }
    size_t fittedBytes() const { return offsets_[exactItems_]; }
    // After a name that begins as the pattern does but does not match it.
    Next afterMismatch(std::string_view name, std::string& target) const;

private:
    // What may stand after an item's character, before the next item.
    enum class Marks {
        Own,        // the marks that combine into the letter (the next item is a letter, or the name ends)
        IfCombines, // "_": any mark, where its character combines with marks at all
        Uncertain,  // a mark may be the next "_" itself: a name with one is left to the LIKE
        Any,        // the pattern's beginning ends here: whatever follows is the rest's
    };
    struct Item {
        bool anyOne = false;
        bool standsIn = false;          // any one character stands in for a mark the walk cannot place
        std::vector<std::string> keys;  // every character that begins a writing of the letter, as keys, in byte order
        std::vector<bool> writesLetter; // for each key: it is the letter itself, not only the start of one
        std::vector<char32_t> ownMarks; // sorted
        std::vector<std::string> ownMarkKeys; // the same as UTF-8, in byte order
        Marks marks = Marks::Any;
    };

    std::string_view keyOf(std::string_view name) const;
    size_t fit(std::string_view key) const;
    size_t skipMarks(std::string_view key, size_t level, size_t pos) const;
    char32_t takenBy(std::string_view key, size_t level) const;
    bool mayJumpAt(std::string_view key, size_t offset) const;
    Next backtrack(std::string_view key, size_t level, std::string& target) const;
    void consider(std::string_view key, size_t at, size_t level, std::string& best) const;
    void considerMarks(std::string_view key, size_t at, size_t level, std::string& best) const;
    bool successor(std::string_view prefix, std::string& target) const;
    std::string_view completion(size_t item) const;

    NameCollation collation_;
    std::vector<Item> items_; // the pattern's beginning, as far as the order can follow it
    // The smallest key of every item, one after the other; item i's
    // completion runs from completionFrom_[i] to the next anyOneWildcard, or to
    // where a mark could come before the next item's smallest key. One
    // text rather than one per item: a long pattern would otherwise cost
    // the square of its length.
    std::string smallestKeys_;
    std::vector<size_t> completionFrom_;
    std::vector<size_t> completionTo_;
    bool exactToTheEnd_ = false; // the pattern is its beginning, with no "%"
    bool markLeads_[256] = {};   // the bytes a combining mark's UTF-8 can begin with
    mutable std::string lowered_;
    mutable std::vector<size_t> offsets_;  // where each item begins in the key just fitted
    mutable std::vector<size_t> leadEnds_; // where each item's character ends there, before its marks
    mutable std::vector<size_t> places_;   // where a name may go its own way after one item
    mutable size_t strayAt_ = 0;           // the first "_" that took a stray byte there
    mutable size_t exactItems_ = 0;        // the items before the first whose character began a writing only
    mutable bool uncertain_ = false;       // a mark stood where the next "_" may take it
};

} // namespace lookup
