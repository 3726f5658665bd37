#include "lookup/sqlite/unicode_like.h"

#include "lookup/sqlite/canonical_forms.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace lookup {
namespace {

int scriptOf(char32_t c)
{
    if (c < 0x80)
        return 0; // ASCII
    if (c < 0x250)
        return 1; // Latin-1 and Latin Extended
    if (c >= 0x370 && c < 0x400)
        return 2; // Greek
    if (c >= 0x400 && c < foldedRange)
        return 3; // Cyrillic
    return -1;
}

// The fold of every character below the folded range, and its inverse.
struct FoldTables {
    char32_t fold[foldedRange];
    std::vector<std::string> variants[foldedRange];

    FoldTables()
    {
        for (char32_t c = 0; c < foldedRange; ++c) {
            const char32_t upper = c < 0x80 ? ((c >= U'a' && c <= U'z') ? c - 0x20 : c) : QChar::toUpper(c);
            fold[c] = scriptOf(c) >= 0 && scriptOf(upper) == scriptOf(c) ? upper : c;
        }
        fold[0x401] = fold[0x451] = 0x415; // Ё, ё: Е
        for (char32_t c = 0; c < foldedRange; ++c)
            variants[fold[c]].push_back(utf8Writing(c)); // code point order is byte order
    }
};

const FoldTables& foldTables()
{
    static const FoldTables tables;
    return tables;
}

} // namespace

std::string utf8Writing(char32_t c)
{
    char bytes[U8_MAX_LENGTH];
    size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    return std::string(bytes, length);
}

const char32_t* likeFoldTable()
{
    return foldTables().fold;
}

std::vector<std::string> likeVariants(char32_t c)
{
    if (c < foldedRange)
        return foldTables().variants[foldTables().fold[c]];
    if (isStrayByte(c))
        return {std::string(1, static_cast<char>(c - strayByteBase))};
    return {utf8Writing(c)}; // nothing else folds onto it
}

LikePattern::LikePattern(std::string_view pattern, char32_t escape) : fold_(likeFoldTable())
{
    if (!mayNeedComposing(pattern)) {
        readPattern(pattern, escape);
        return;
    }
    std::string composed;
    composeUtf8(pattern, composed);
    readPattern(composed, escape);
}

void LikePattern::readPattern(std::string_view pattern, char32_t escape)
{
    bool escaped = false;
    for (size_t pos = 0; pos < pattern.size();) {
        const char32_t c = nextUtf8Character(pattern, pos);
        if (!escaped && c == escape) {
            escaped = true;
            continue;
        }
        if (!escaped && c == U'%') {
            if (tokens_.empty() || tokens_.back() != anyRunWildcard) // "%%" is "%"
                tokens_.push_back(anyRunWildcard);
        } else if (!escaped && c == U'_') {
            tokens_.push_back(anyOneWildcard);
        } else {
            tokens_.push_back(foldForLike(c));
        }
        escaped = false;
    }
    size_t length = 0;
    for (size_t i = 0; i < tokens_.size(); ++i) {
        if (tokens_[i] == anyRunWildcard) {
            pieceEnd_.push_back(i);
            pieceLength_.push_back(length);
            length = 0;
        } else {
            ++length;
        }
    }
    pieceEnd_.push_back(tokens_.size());
    pieceLength_.push_back(length);
    anyOnes_.assign(tokens_.size(), 0);
    for (size_t t = tokens_.size(); t-- > 0;)
        if (tokens_[t] == anyOneWildcard)
            anyOnes_[t] = 1 + (t + 1 < tokens_.size() ? anyOnes_[t + 1] : 0);
    prepareByteSearch();
}

// Where every writing of a letter is well-formed UTF-8 and all have one
// length (a letter folds only within its script, so they do), a run can be
// looked for byte by byte: such a writing begins only where a character
// begins, and reads back as that letter.
void LikePattern::prepareByteSearch()
{
    writings_.resize(tokens_.size());
    for (size_t t = 0; t < tokens_.size(); ++t) {
        if (tokens_[t] == anyRunWildcard || tokens_[t] == anyOneWildcard || isStrayByte(tokens_[t]))
            continue;
        std::vector<std::string> writings = likeVariants(tokens_[t]);
        const bool oneLength = std::all_of(writings.begin(), writings.end(),
                                           [&](const std::string& w) { return w.size() == writings.front().size(); });
        if (oneLength)
            writings_[t] = std::move(writings);
    }
    lastBytes_.resize(pieceEnd_.size());
    for (size_t piece = 1; piece < pieceEnd_.size(); ++piece) {
        const size_t first = pieceBegin(piece);
        if (first == pieceEnd_[piece])
            continue;
        for (const std::string& writing : writings_[first]) {
            if (lastBytes_[piece].find(writing.back()) == std::string::npos)
                lastBytes_[piece] += writing.back();
        }
    }
}

bool LikePattern::writtenAt(size_t token, std::string_view text, size_t pos) const
{
    for (const std::string& writing : writings_[token]) {
        if (text.compare(pos, writing.size(), writing) == 0)
            return true;
    }
    return false;
}

namespace {

// One character of text, folded; ASCII without a call.
inline char32_t foldedAt(std::string_view text, size_t& pos, const char32_t* fold)
{
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
        ++pos;
        return fold[byte];
    }
    const char32_t c = nextUtf8Character(text, pos);
    return c < foldedRange ? fold[c] : c;
}

} // namespace

// Tokens [from, to) in turn from pos; pos ends after them.
bool LikePattern::matchesTokens(size_t from, size_t to, std::string_view text, size_t& pos) const
{
    for (size_t t = from; t < to; ++t) {
        if (pos >= text.size())
            return false;
        if (tokens_[t] == anyOneWildcard) {
            // A run of "_" at once, without looking at each token.
            const size_t end = std::min(to, t + anyOnes_[t]);
            skipUtf8Character(text, pos);
            for (++t; t < end; ++t) {
                if (pos >= text.size())
                    return false;
                skipUtf8Character(text, pos);
            }
            --t;
            continue;
        }
        if (!writings_[t].empty()) {
            if (!writtenAt(t, text, pos))
                return false;
            pos += writings_[t].front().size();
            continue;
        }
        const char32_t c = foldedAt(text, pos, fold_);
        if (tokens_[t] != anyOneWildcard && tokens_[t] != c)
            return false;
    }
    return true;
}

// The run at pos exactly; pos ends after it.
bool LikePattern::matchesAt(size_t piece, std::string_view text, size_t& pos) const
{
    return matchesTokens(pieceBegin(piece), pieceEnd_[piece], text, pos);
}

// The leftmost place from pos where a run matches; pos ends after it. For
// runs between two "%" the leftmost place is always the right one.
bool LikePattern::findFrom(size_t piece, std::string_view text, size_t& pos) const
{
    const size_t first = pieceBegin(piece);
    if (!lastBytes_[piece].empty()) {
        // From one last byte of a writing of the first letter to the next.
        const size_t length = writings_[first].front().size();
        for (size_t from = pos + length - 1; from < text.size();) {
            const char* hit = nullptr;
            for (const char byte : lastBytes_[piece]) {
                const auto* found = static_cast<const char*>(std::memchr(text.data() + from, byte, text.size() - from));
                if (found && (!hit || found < hit))
                    hit = found;
            }
            if (!hit)
                return false;
            const size_t end = static_cast<size_t>(hit - text.data()) + 1;
            size_t at = end;
            if (writtenAt(first, text, end - length) && matchesTokens(first + 1, pieceEnd_[piece], text, at)) {
                pos = at;
                return true;
            }
            from = end;
        }
        return false;
    }
    for (size_t start = pos; start < text.size();) {
        size_t at = start;
        const char32_t c = foldedAt(text, start, fold_);
        if (tokens_[first] != anyOneWildcard && tokens_[first] != c)
            continue;
        at = start;
        if (matchesTokens(first + 1, pieceEnd_[piece], text, at)) {
            pos = at;
            return true;
        }
    }
    return false;
}

// The last run, which must end where the text ends and begin at or after from.
bool LikePattern::matchesAtEnd(size_t piece, std::string_view text, size_t from) const
{
    const size_t first = pieceBegin(piece);
    const bool bytewise = std::all_of(writings_.begin() + static_cast<std::ptrdiff_t>(first),
                                      writings_.begin() + static_cast<std::ptrdiff_t>(pieceEnd_[piece]),
                                      [](const std::vector<std::string>& w) { return !w.empty(); });
    if (bytewise) {
        // From the end back: each writing there begins a character.
        size_t end = text.size();
        for (size_t t = pieceEnd_[piece]; t-- > first;) {
            const size_t length = writings_[t].front().size();
            if (end < from + length || !writtenAt(t, text, end - length))
                return false;
            end -= length;
        }
        return true;
    }
    size_t lead = from;
    for (size_t i = 0; i < pieceLength_[piece]; ++i) {
        if (lead >= text.size())
            return false;
        nextUtf8Character(text, lead);
    }
    size_t start = from;
    while (lead < text.size()) {
        nextUtf8Character(text, lead);
        nextUtf8Character(text, start);
    }
    return matchesAt(piece, text, start);
}

bool LikePattern::matchesAfter(std::string_view text, size_t tokens, size_t bytes) const
{
    if (!mayNeedComposing(text))
        return matchesComposed(text, tokens, bytes);
    composeUtf8(text, composed_);
    return matchesComposed(composed_, 0, 0);
}

// The matching itself, on a text in NFC: each character there is one
// code point, and the writings of a letter are compared by their bytes.
bool LikePattern::matchesComposed(std::string_view text, size_t tokens, size_t bytes) const
{
    size_t pos = bytes;
    if (!matchesTokens(tokens, pieceEnd_.front(), text, pos))
        return false;
    const size_t last = pieceEnd_.size() - 1;
    if (last == 0)
        return pos == text.size();
    for (size_t piece = 1; piece < last; ++piece) {
        if (!findFrom(piece, text, pos))
            return false;
    }
    return matchesAtEnd(last, text, pos);
}

namespace {

void deletePattern(void* pattern)
{
    delete static_cast<LikePattern*>(pattern);
}

// The text of a value, or nothing for NULL (which matches no pattern).
bool textOf(sqlite3_value* value, std::string_view& text)
{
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
    char32_t escape = LikePattern::noEscape;
    if (argc == 3) {
        std::string_view e;
        size_t pos = 0;
        if (textOf(argv[2], e) && !e.empty())
            escape = nextUtf8Character(e, pos);
        if (e.empty() || pos != e.size()) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return nullptr;
        }
    }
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
    if (!pattern && !(pattern = compiledPattern(context, argc, argv)))
        return;
    sqlite3_result_int(context, pattern->matches(text) ? 1 : 0);
}

} // namespace

bool registerUnicodeLike(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace lookup
