/*
 * Matches UTF-8 text against LIKE patterns regardless of case, and puts that matching in place of
 * SQLite's own like(). A pattern is read once into folded characters and wildcard marks; a text is
 * then decoded and folded one character at a time through the same table, with no folded copy
 * made. A pattern without wildcards, or with a single "%" at its end, takes one straight walk, and
 * others take the backtracking match. Within a statement SQLite owns the compiled pattern and
 * hands it back for later rows.
 */
#include "lookup/unicode_like.h"

#include <QChar>
#include <sqlite3.h>

namespace lookup {
namespace {

// Wildcards live above the last Unicode code point, so no text matches them.
constexpr char32_t AnyRun = 0x110000;
constexpr char32_t AnyOne = 0x110001;

// Case folding covers Latin, Greek and Cyrillic, below U+0500.
constexpr char32_t FoldedRange = 0x500;

// Groups characters so that a fold can be refused when it would leave its group. The gap from
// U+0250 to U+036F gives -1, and nothing there folds.
int scriptOf(char32_t c)
{
    if (c < 0x80)
        return 0; // ASCII
    if (c < 0x250)
        return 1; // Latin-1 and Latin Extended
    if (c >= 0x370 && c < 0x400)
        return 2; // Greek
    if (c >= 0x400 && c < FoldedRange)
        return 3; // Cyrillic
    return -1;
}

// Е, U+0415, takes the two-byte branch: 0xC0 | 0x10 is 0xD0 and 0x80 | 0x15 is 0x95.
std::string utf8(char32_t c)
{
    std::string s;
    const auto add = [&](unsigned value) { s.push_back(static_cast<char>(value)); };
    if (c < 0x80) {
        add(c);
    } else if (c < 0x800) {
        add(0xC0 | (c >> 6));
        add(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        add(0xE0 | (c >> 12));
        add(0x80 | ((c >> 6) & 0x3F));
        add(0x80 | (c & 0x3F));
    } else {
        add(0xF0 | (c >> 18));
        add(0x80 | ((c >> 12) & 0x3F));
        add(0x80 | ((c >> 6) & 0x3F));
        add(0x80 | (c & 0x3F));
    }
    return s;
}

// The fold of every character below the folded range, and its inverse.
struct FoldTables {
    char32_t fold[FoldedRange];
    std::vector<std::string> variants[FoldedRange];

    FoldTables()
    {
        for (char32_t c = 0; c < FoldedRange; ++c) {
            const char32_t upper = c < 0x80 ? ((c >= U'a' && c <= U'z') ? c - 0x20 : c) : QChar::toUpper(c);
            // An upper case in another group is refused: the micro sign U+00B5 has a Greek capital
            // and dotless ı has the ASCII I, so both stay as they are.
            fold[c] = scriptOf(c) >= 0 && scriptOf(upper) == scriptOf(c) ? upper : c;
        }
        // Must come before the loop below, which inverts the finished folds; otherwise Ё and ё
        // would be missing from the variants of Е.
        fold[0x401] = fold[0x451] = 0x415; // Ё, ё: Е
        for (char32_t c = 0; c < FoldedRange; ++c)
            variants[fold[c]].push_back(utf8(c)); // code point order is byte order
    }
};

const FoldTables& foldTables()
{
    // Built on first use; the language makes that initialization happen once even if several
    // threads arrive together.
    static const FoldTables tables;
    return tables;
}

} // namespace

// The caller must make sure that pos is inside the text, since the lead byte is read without a
// check. Each path moves pos by at least one byte, so loops over a text end.
char32_t nextUtf8Character(std::string_view s, size_t& pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    // Length 0 marks bytes that cannot lead: continuation bytes from 0x80 to 0xBF, and 0xC0 and
    // 0xC1.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > s.size()) {
        ++pos;
        return 0xDC00 + lead;
    }
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char cont = byte(pos + i);
        if ((cont & 0xC0) != 0x80) {
            // Only the lead is passed over, so the bytes after it are read afresh and a good
            // character among them is not lost.
            ++pos;
            return 0xDC00 + lead;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    pos += length;
    return c;
}

char32_t foldForLike(char32_t c) { return c < FoldedRange ? foldTables().fold[c] : c; }

std::vector<std::string> likeVariants(char32_t c)
{
    // Folding c first lets any member of a group find the whole of it: е, Е, ё and Ё each give Ё,
    // Е, е, ё.
    if (c < FoldedRange)
        return foldTables().variants[foldTables().fold[c]];
    return {utf8(c)}; // nothing else folds onto it
}

LikePattern::LikePattern(std::string_view pattern, char32_t escape)
{
    bool escaped = false;
    bool wildcards = false;
    for (size_t pos = 0; pos < pattern.size();) {
        const char32_t c = nextUtf8Character(pattern, pos);
        // An escape after an escape fails this test and becomes an ordinary character, which is
        // how a pattern spells the escape itself.
        if (!escaped && c == escape) {
            escaped = true;
            continue;
        }
        if (!escaped && (c == U'%' || c == U'_')) {
            wildcards = true;
            if (c == U'%' && !tokens_.empty() && tokens_.back() == AnyRun)
                continue; // "%%" is "%"
            tokens_.push_back(c == U'%' ? AnyRun : AnyOne);
        } else {
            // An escaped "%" or "_" lands here as its own character, distinct from the wildcard
            // marks.
            tokens_.push_back(foldForLike(c));
        }
        escaped = false;
    }
    if (!wildcards)
        shape_ = Shape::Exact;
    else if (tokens_.back() == AnyRun && literalPrefix().size() == tokens_.size() - 1)
        shape_ = Shape::Prefix;
}

std::u32string_view LikePattern::literalPrefix() const
{
    // Without a wildcard this is npos, and substr then gives all the tokens.
    const size_t wildcard = tokens_.find_first_of(std::u32string{AnyRun, AnyOne});
    return std::u32string_view(tokens_).substr(0, wildcard);
}

bool LikePattern::matches(std::string_view text) const
{
    if (shape_ == Shape::General)
        return matchesGeneral(text);
    // Exact and prefix: walk the literal characters once.
    const size_t literals = shape_ == Shape::Prefix ? tokens_.size() - 1 : tokens_.size();
    size_t pos = 0;
    for (size_t i = 0; i < literals; ++i) {
        if (pos >= text.size() || foldForLike(nextUtf8Character(text, pos)) != tokens_[i])
            return false;
    }
    // Text may remain after a prefix, but an exact pattern must have used it up; an empty pattern
    // thus matches only an empty text.
    return shape_ == Shape::Prefix || pos == text.size();
}

// Greedy match that backtracks to the last "%" only: linear in practice,
// at worst text length times pattern length, never recursive.
bool LikePattern::matchesGeneral(std::string_view text) const
{
    size_t token = 0;
    size_t pos = 0;
    // For "%ab" and "aab", the first "a" matches, the second fails against "b", and the run grows
    // by one character; "ab" then matches from position 1.
    size_t runToken = std::u32string::npos;
    size_t runPos = 0;
    while (pos < text.size()) {
        if (token < tokens_.size() && tokens_[token] == AnyRun) {
            runToken = token++;
            runPos = pos;
            continue;
        }
        size_t next = pos;
        const char32_t c = nextUtf8Character(text, next);
        if (token < tokens_.size() && (tokens_[token] == AnyOne || tokens_[token] == foldForLike(c))) {
            ++token;
            pos = next;
            continue;
        }
        // Before the first "%" there is nothing to stretch, so a mismatch is final.
        if (runToken == std::u32string::npos)
            return false;
        // Also reached when the tokens run out before the text does. The run takes in one more
        // character, and the tokens after it are tried again from there.
        token = runToken + 1;
        nextUtf8Character(text, runPos);
        pos = runPos;
    }
    // A "%" left over at the end of the text matches an empty run.
    while (token < tokens_.size() && tokens_[token] == AnyRun)
        ++token;
    return token == tokens_.size();
}

namespace {

void deletePattern(void* pattern) { delete static_cast<LikePattern*>(pattern); }

// The text of a value, or nothing for NULL (which matches no pattern).
bool textOf(sqlite3_value* value, std::string_view& text)
{
    // The text is asked for before its length, because the request may convert the value and so
    // change the length. The view points into SQLite's memory and is good only during the call.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!bytes)
        return false;
    text = {bytes, static_cast<size_t>(sqlite3_value_bytes(value))};
    return true;
}

LikePattern* compiledPattern(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    std::string_view pattern;
    textOf(argv[0], pattern);
    char32_t escape = LikePattern::NoEscape;
    if (argc == 3) {
        std::string_view e;
        size_t pos = 0;
        if (textOf(argv[2], e) && !e.empty())
            escape = nextUtf8Character(e, pos);
        // Refuses an empty escape and one with bytes left after its first character.
        if (e.empty() || pos != e.size()) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return nullptr;
        }
    }
    // Ownership passes to SQLite here, and it may delete the pattern at once if it cannot keep it.
    // The pattern is therefore fetched again below rather than used through the old pointer.
    sqlite3_set_auxdata(context, 0, new LikePattern(pattern, escape), deletePattern);
    auto* compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!compiled)
        sqlite3_result_error_nomem(context);
    return compiled;
}

// like(pattern, text [, escape]); the compiled pattern is kept as the
// statement's auxiliary data, so it is folded once per search, not per row.
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    std::string_view text;
    if (!textOf(argv[1], text) || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return; // NULL: no match, as with the engine's own LIKE
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    // A null here means that the error is already set as the result.
    if (!pattern && !(pattern = compiledPattern(context, argc, argv)))
        return;
    sqlite3_result_int(context, pattern->matches(text) ? 1 : 0);
}

} // namespace

bool registerUnicodeLike(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // SQLite keeps a separate function for each number of arguments, so both forms must be
    // replaced.
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace lookup
