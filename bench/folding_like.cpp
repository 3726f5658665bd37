// A loadable like() for the stock sqlite3 shell (".load" it), so that the
// shell runs the same search as the program: letters compared by ICU's
// case folding, Ё as Е, "%" any run and "_" one character, an optional
// escape character. Small on purpose: it folds each character of each
// name as it reads it and knows nothing of indexes; the pattern is folded
// once per statement.
#include <sqlite3ext.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string_view>
#include <vector>

SQLITE_EXTENSION_INIT1

namespace {

constexpr UChar32 anyRun = -2;
constexpr UChar32 anyOne = -3;

UChar32 folded(UChar32 c)
{
    c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    return c == 0x0451 ? 0x0435 : c; // ё as е
}

// The next character at pos; a byte that begins no well-formed sequence
// stands for itself.
UChar32 nextCharacter(std::string_view text, size_t& pos)
{
    const size_t start = pos;
    UChar32 c = 0;
    U8_NEXT(text.data(), pos, text.size(), c);
    if (c < 0) {
        pos = start + 1;
        return 0x110000 + static_cast<unsigned char>(text[start]);
    }
    return c;
}

std::vector<UChar32> compiled(std::string_view pattern, UChar32 escape)
{
    std::vector<UChar32> tokens;
    bool escaped = false;
    for (size_t pos = 0; pos < pattern.size();) {
        const UChar32 c = nextCharacter(pattern, pos);
        if (!escaped && c == escape)
            escaped = true;
        else if (!escaped && c == '%')
            tokens.push_back(anyRun);
        else if (!escaped && c == '_')
            tokens.push_back(anyOne);
        else {
            tokens.push_back(folded(c));
            escaped = false;
        }
    }
    return tokens;
}

// Wildcard matching that goes back to the last "%" on a mismatch.
bool matches(const std::vector<UChar32>& pattern, std::string_view text)
{
    size_t p = 0;
    size_t t = 0;
    size_t runP = 0;
    size_t runT = 0;
    bool inRun = false;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == anyRun) {
            inRun = true;
            runP = ++p;
            runT = t;
            continue;
        }
        size_t next = t;
        const UChar32 c = nextCharacter(text, next);
        if (p < pattern.size() && (pattern[p] == anyOne || pattern[p] == folded(c))) {
            ++p;
            t = next;
            continue;
        }
        if (!inRun)
            return false;
        nextCharacter(text, runT);
        t = runT;
        p = runP;
    }
    while (p < pattern.size() && pattern[p] == anyRun)
        ++p;
    return p == pattern.size();
}

void deletePattern(void* pattern)
{
    delete static_cast<std::vector<UChar32>*>(pattern);
}

std::string_view textOf(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return {bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(value))};
}

void like(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return;
    auto* pattern = static_cast<std::vector<UChar32>*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        UChar32 escape = -4;
        if (argc == 3) {
            size_t pos = 0;
            const std::string_view e = textOf(argv[2]);
            if (!e.empty())
                escape = nextCharacter(e, pos);
        }
        sqlite3_set_auxdata(context, 0, new std::vector<UChar32>(compiled(textOf(argv[0]), escape)), deletePattern);
        pattern = static_cast<std::vector<UChar32>*>(sqlite3_get_auxdata(context, 0));
        if (!pattern)
            return sqlite3_result_error_nomem(context);
    }
    sqlite3_result_int(context, matches(*pattern, textOf(argv[1])) ? 1 : 0);
}

} // namespace

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "like", 2, flags, nullptr, like, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "like", 3, flags, nullptr, like, nullptr, nullptr);
    return rc;
}
