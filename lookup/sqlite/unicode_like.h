#pragma once

#include <unicode/utf8.h>

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace lookup {

// Case folding covers Latin, Greek and Cyrillic, below U+0500.
constexpr char32_t foldedRange = 0x500;

// The fold of every character below foldedRange (see foldForLike).
const char32_t* likeFoldTable();

// Folds one character for a case-blind comparison: Latin, Greek and
// Cyrillic letters compare equal in either case, and Ё compares equal to
// Е, as people type it. A letter folds only within its own script, so a
// character outside ASCII never folds onto an ASCII one, and characters
// from U+0500 on stay as they are.
inline char32_t foldForLike(char32_t c)
{
    return c < foldedRange ? likeFoldTable()[c] : c;
}

// Every character that folds to the same as c, as UTF-8, in byte order.
std::vector<std::string> likeVariants(char32_t c);

// A byte that does not start a well-formed UTF-8 sequence reads as this
// plus the byte: one character of its own, which no well-formed text holds.
constexpr char32_t strayByteBase = 0xDC00;
inline bool isStrayByte(char32_t c)
{
    return c >= strayByteBase + 0x80 && c <= strayByteBase + 0xFF;
}

// Reads one character of UTF-8 at pos and moves pos past it. Only
// well-formed sequences count (no overlong forms, no surrogates, nothing
// above U+10FFFF), so every character has exactly one way to be written;
// any other byte stands for itself, as strayByteBase + byte.
inline char32_t nextUtf8Character(std::string_view s, size_t& pos)
{
    const size_t start = pos;
    UChar32 c = 0;
    U8_NEXT(s.data(), pos, s.size(), c);
    if (c < 0) { // U8_NEXT passes over the whole of a broken sequence
        pos = start + 1;
        return strayByteBase + static_cast<unsigned char>(s[start]);
    }
    return static_cast<char32_t>(c);
}

// The UTF-8 of a character.
std::string utf8Writing(char32_t c);

// Moves pos past one character, read as nextUtf8Character reads it.
inline void skipUtf8Character(std::string_view s, size_t& pos)
{
    const auto lead = static_cast<unsigned char>(s[pos]);
    if (lead < 0x80)
        ++pos;
    else if (lead >= 0xC2 && lead <= 0xDF && pos + 1 < s.size()
             && (static_cast<unsigned char>(s[pos + 1]) & 0xC0) == 0x80)
        pos += 2;
    else
        nextUtf8Character(s, pos);
}

// A LIKE pattern ("%" any run, "_" one character, an optional escape
// character), folded once and matched against UTF-8 text, without
// allocating for a text in NFC. Pattern and text are compared as NFC
// writes them, so that a name stored decomposed (Е and U+0308) reads as
// the same name precomposed (Ё); "_" is one character of that form.
// Invalid UTF-8 is read byte by byte and never fails.
class LikePattern {
public:
    explicit LikePattern(std::string_view utf8Pattern, char32_t escape = noEscape);

    bool matches(std::string_view utf8Text) const { return matchesAfter(utf8Text, 0, 0); }
    // The same for a text whose first `tokens` tokens of the head (see
    // below) are known to match its first `bytes` bytes, as it is written
    // in NFC (a text that NFC writes otherwise is read whole, composed).
    bool matchesAfter(std::string_view utf8Text, size_t tokens, size_t bytes) const;

    // The tokens before the first "%": folded characters, and anyOneWildcard for
    // each "_". A name can match only if it begins so.
    std::u32string_view head() const { return std::u32string_view(tokens_).substr(0, pieceEnd_.front()); }
    // True if the pattern holds no "%": the name must be the head exactly.
    bool exact() const { return pieceEnd_.size() == 1; }

    static constexpr char32_t noEscape = 0xFFFFFFFF;
    // Wildcards live above the last Unicode code point, so no text holds them.
    static constexpr char32_t anyRunWildcard = 0x110000;
    static constexpr char32_t anyOneWildcard = 0x110001;

private:
    void readPattern(std::string_view pattern, char32_t escape);
    bool matchesComposed(std::string_view text, size_t tokens, size_t bytes) const;
    void prepareByteSearch();
    bool writtenAt(size_t token, std::string_view text, size_t pos) const;
    bool matchesTokens(size_t from, size_t to, std::string_view text, size_t& pos) const;
    bool matchesAt(size_t piece, std::string_view text, size_t& pos) const;
    bool findFrom(size_t piece, std::string_view text, size_t& pos) const;
    bool matchesAtEnd(size_t piece, std::string_view text, size_t from) const;
    size_t pieceBegin(size_t piece) const { return piece == 0 ? 0 : pieceEnd_[piece - 1] + 1; }

    std::u32string tokens_;                          // folded characters, anyRunWildcard and anyOneWildcard
    std::vector<size_t> pieceEnd_;                   // where each run between two "%" ends in tokens_
    std::vector<size_t> pieceLength_;                // characters in each run
    std::vector<size_t> anyOnes_;                    // the "_" in a row from each token on
    std::vector<std::vector<std::string>> writings_; // each letter's writings, where bytes can be compared
    std::vector<std::string> lastBytes_;             // of the first letter's writings, for each run after a "%"
    const char32_t* fold_;
    mutable std::string composed_; // a text that NFC writes otherwise, composed
};

// Replaces like(pattern, text) and like(pattern, text, escape) on this
// connection with the case-blind LikePattern. Returns false if the engine
// refused the registration.
bool registerUnicodeLike(sqlite3* db);

} // namespace lookup
