#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace lookup {

// Folds one character for a case-blind comparison: Latin and Cyrillic
// letters (and the rest of Unicode's simple upper-case mapping) compare
// equal in either case, and Ё compares equal to Е, as people type it.
// A character outside ASCII never folds onto an ASCII one, so for a
// pattern of plain ASCII this match agrees with the engine's own LIKE.
char32_t foldForLike(char32_t c);

// A LIKE pattern ("%" any run, "_" one character, an optional escape
// character), folded once and matched against UTF-8 text without
// allocating. Invalid UTF-8 is read byte by byte and never fails.
class LikePattern {
public:
    explicit LikePattern(std::string_view utf8Pattern, char32_t escape = NoEscape);

    bool matches(std::string_view utf8Text) const;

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
