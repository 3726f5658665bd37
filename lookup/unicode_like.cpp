#include "lookup/unicode_like.h"

#include <QChar>
#include <sqlite3.h>

namespace lookup {
namespace {

// Wildcards live above the last Unicode code point, so no text matches them.
constexpr char32_t AnyRun = 0x110000;
constexpr char32_t AnyOne = 0x110001;

// Decodes the character at pos and moves pos past it. A byte that does not
// start a well-formed sequence stands for itself, mapped to 0xDC00 + byte
// (the way such bytes are usually carried through UTF-16).
char32_t nextCharacter(std::string_view s, size_t& pos)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || pos + length > s.size()) {
        ++pos;
        return 0xDC00 + lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        const unsigned char cont = byte(pos + i);
        if ((cont & 0xC0) != 0x80) {
            ++pos;
            return 0xDC00 + lead;
        }
        c = (c << 6) | (cont & 0x3F);
    }
    pos += length;
    return c;
}

} // namespace

char32_t foldForLike(char32_t c)
{
    if (c < 0x80)
        return (c >= U'a' && c <= U'z') ? c - 0x20 : c;
    if (c >= 0x430 && c <= 0x44F) // а..я
        return c - 0x20;
    if (c == 0x401 || c == 0x451) // Ё, ё
        return 0x415;             // Е
    if (c >= 0x450 && c <= 0x45F) // ѐ..џ
        return c - 0x50;
    if (c >= 0x410 && c <= 0x42F)
        return c;
    const char32_t upper = QChar::toUpper(c);
    return upper < 0x80 ? c : upper;
}

LikePattern::LikePattern(std::string_view pattern, char32_t escape)
{
    bool escaped = false;
    bool wildcards = false;
    for (size_t pos = 0; pos < pattern.size();) {
        const char32_t c = nextCharacter(pattern, pos);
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
            tokens_.push_back(foldForLike(c));
        }
        escaped = false;
    }
    if (!wildcards)
        shape_ = Shape::Exact;
    else if (tokens_.back() == AnyRun
             && tokens_.find_first_of(std::u32string{AnyRun, AnyOne}) == tokens_.size() - 1)
        shape_ = Shape::Prefix;
}

bool LikePattern::matches(std::string_view text) const
{
    if (shape_ == Shape::General)
        return matchesGeneral(text);
    // Exact and prefix: walk the literal characters once.
    const size_t literals = shape_ == Shape::Prefix ? tokens_.size() - 1 : tokens_.size();
    size_t pos = 0;
    for (size_t i = 0; i < literals; ++i) {
        if (pos >= text.size() || foldForLike(nextCharacter(text, pos)) != tokens_[i])
            return false;
    }
    return shape_ == Shape::Prefix || pos == text.size();
}

// Greedy match that backtracks to the last "%" only: linear in practice,
// at worst text length times pattern length, never recursive.
bool LikePattern::matchesGeneral(std::string_view text) const
{
    size_t token = 0;
    size_t pos = 0;
    size_t runToken = std::u32string::npos;
    size_t runPos = 0;
    while (pos < text.size()) {
        if (token < tokens_.size() && tokens_[token] == AnyRun) {
            runToken = token++;
            runPos = pos;
            continue;
        }
        size_t next = pos;
        const char32_t c = nextCharacter(text, next);
        if (token < tokens_.size() && (tokens_[token] == AnyOne || tokens_[token] == foldForLike(c))) {
            ++token;
            pos = next;
            continue;
        }
        if (runToken == std::u32string::npos)
            return false;
        token = runToken + 1;
        nextCharacter(text, runPos);
        pos = runPos;
    }
    while (token < tokens_.size() && tokens_[token] == AnyRun)
        ++token;
    return token == tokens_.size();
}

namespace {

void deletePattern(void* pattern) { delete static_cast<LikePattern*>(pattern); }

std::string_view textOf(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value))};
}

// like(pattern, text [, escape]); the compiled pattern is kept as the
// statement's auxiliary data, so it is folded once per search, not per row.
void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL: no match, as with the engine's own LIKE
    }
    auto* pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        char32_t escape = LikePattern::NoEscape;
        if (argc == 3) {
            const std::string_view e = textOf(argv[2]);
            size_t pos = 0;
            if (!e.empty())
                escape = nextCharacter(e, pos);
            if (e.empty() || pos != e.size()) {
                sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
                return;
            }
        }
        pattern = new LikePattern(textOf(argv[0]), escape);
        sqlite3_set_auxdata(context, 0, pattern, deletePattern);
        pattern = static_cast<LikePattern*>(sqlite3_get_auxdata(context, 0));
        if (!pattern) {
            sqlite3_result_error_nomem(context);
            return;
        }
    }
    sqlite3_result_int(context, pattern->matches(textOf(argv[1])) ? 1 : 0);
}

} // namespace

bool registerUnicodeLike(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function_v2(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace lookup
