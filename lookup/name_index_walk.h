#pragma once

#include "lookup/unicode_like.h"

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
    // After Test: how much of the pattern's head the name was found to begin with.
    size_t fittedTokens() const { return items_.size(); }
    size_t fittedBytes() const { return offsets_.back(); }
    // After a name that begins as the pattern does but does not match it.
    Next afterMismatch(std::string_view name, std::string& target) const;

private:
    struct Item {
        bool anyOne = false;
        std::vector<std::string> keys; // every way to write the letter, as keys, in byte order
    };

    std::string_view keyOf(std::string_view name) const;
    size_t fit(std::string_view key) const;
    bool mayJumpAt(std::string_view key, size_t offset) const;
    Next backtrack(std::string_view key, size_t level, std::string& target) const;
    bool successor(std::string_view prefix, std::string& target) const;
    std::string_view completion(size_t item) const;

    NameCollation collation_;
    std::vector<Item> items_;             // the pattern's beginning, as far as the order can follow it
    // The smallest key of every item, one after the other; item i's
    // completion runs from completionFrom_[i] to the next AnyOne. One text
    // rather than one per item: a long pattern would otherwise cost the
    // square of its length.
    std::string smallestKeys_;
    std::vector<size_t> completionFrom_;
    std::vector<size_t> completionTo_;
    bool exactToTheEnd_ = false;          // the pattern is its beginning, with no "%"
    size_t reach_ = 0;                    // how many bytes of a key the items can look at
    mutable std::string lowered_;
    mutable std::vector<size_t> offsets_; // where each item begins in the key just fitted
    mutable size_t strayAt_ = 0;          // the first "_" that took a stray byte there
};

} // namespace lookup
