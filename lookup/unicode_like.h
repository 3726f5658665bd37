#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace lookup {

// Folds one character for a case-blind comparison: Latin, Greek and
// Cyrillic letters compare equal in either case, and Ё compares equal to
// Е, as people type it. A letter folds only within its own script, so a
// character outside ASCII never folds onto an ASCII one, and characters
// from U+0500 on stay as they are.
char32_t foldForLike(char32_t c);

// Every character that folds to the same as c, as UTF-8, in byte order.
std::vector<std::string> likeVariants(char32_t c);

// Reads one character of UTF-8 at pos and moves pos past it. A byte that
// does not start a well-formed sequence stands for itself, as 0xDC00 + byte.
char32_t nextUtf8Character(std::string_view text, size_t& pos);

// A LIKE pattern ("%" any run, "_" one character, an optional escape
// character), folded once and matched against UTF-8 text without
// allocating. Invalid UTF-8 is read byte by byte and never fails.
class LikePattern {
public:
    explicit LikePattern(std::string_view utf8Pattern, char32_t escape = NoEscape);

    bool matches(std::string_view utf8Text) const;

    // The folded characters before the first wildcard.
    std::u32string_view literalPrefix() const;

    static constexpr char32_t NoEscape = 0xFFFFFFFF;

private:
    enum class Shape { Exact, Prefix, General };

    bool matchesGeneral(std::string_view text) const;

    std::u32string tokens_; // folded characters, AnyRun and AnyOne
    Shape shape_ = Shape::General;
};

// Replaces like(pattern, text) and like(pattern, text, escape) on this
// connection with the case-blind LikePattern. Returns false if the engine
// refused the registration.
bool registerUnicodeLike(sqlite3* db);

} // namespace lookup
