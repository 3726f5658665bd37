/*
 * Matches a name that an administrator typed against the names there are, in two passes:
 * findName() first looks for the exact spelling, then compares case-folded copies. When neither
 * gives one single name it throws ImportError, and the message carries what the search found: the
 * list from nameList(), and for a near miss the letters that otherScriptLetters() finds to be of
 * another script. Nothing here keeps state between calls.
 */
#include "import/column_names.h"

#include "import/import_error.h"
#include "import/utf8_text.h"

#include <glib.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <memory>

namespace nadbavka::import {
namespace {

std::string folded(std::string_view name)
{
    // g_utf8_casefold() returns memory that g_free() must release, hence the deleter.
    const std::unique_ptr<gchar, decltype(&g_free)> fold(g_utf8_casefold(name.data(), static_cast<gssize>(name.size())),
                                                         &g_free);
    return fold ? std::string(fold.get()) : std::string(name);
}

std::vector<gunichar> characters(std::string_view text)
{
    std::vector<gunichar> out;
    // Text that is not valid UTF-8 gives no characters, since g_utf8_next_char() may only walk
    // valid text; otherScriptLetters() takes the empty result as no match.
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return out;
    for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at))
        out.push_back(g_utf8_get_char(at));
    return out;
}

// "U+0441 CYRILLIC SMALL LETTER ES"
std::string described(gunichar c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", c);
    char name[128] = {};
    UErrorCode status = U_ZERO_ERROR;
    u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    return U_SUCCESS(status) && name[0] ? std::string(code) + " " + name : std::string(code);
}

// How `name` differs from `wanted` when it does so only in letters of
// another script (a Cyrillic с typed for a Latin c, which look alike),
// letter case apart: "U+0441 CYRILLIC SMALL LETTER ES for c"; empty when
// it differs otherwise.
std::string otherScriptLetters(std::string_view name, std::string_view wanted)
{
    const std::vector<gunichar> have = characters(name), want = characters(wanted);
    const std::vector<gunichar> haveFolded = characters(folded(name)), wantFolded = characters(folded(wanted));
    // Positions are compared one by one below, so folding must keep the length: ß folds to ss, and
    // a name holding it is given up here.
    if (have.empty() || have.size() != want.size() || haveFolded.size() != have.size()
        || wantFolded.size() != want.size())
        return {};
    std::string differences;
    for (std::size_t i = 0; i < have.size(); ++i) {
        if (haveFolded[i] == wantFolded[i])
            continue;
        // One difference of any other kind, such as a digit or another letter of the same script,
        // rules the whole name out.
        if (!g_unichar_isalpha(have[i]) || !g_unichar_isalpha(want[i])
            || g_unichar_get_script(have[i]) == g_unichar_get_script(want[i]))
            return {};
        // g_unichar_to_utf8() writes no closing zero; the zeroed array supplies it.
        char letter[8] = {};
        g_unichar_to_utf8(want[i], letter);
        if (!differences.empty())
            differences += ", ";
        differences += described(have[i]) + " for " + letter;
    }
    return differences;
}

} // namespace

std::string nameList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names) {
        if (!list.empty())
            list += ", ";
        list += printable(name);
    }
    return list.empty() ? "none" : list;
}

std::size_t findName(const std::vector<std::string>& names, std::string_view wanted, std::string_view what)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return i;
    // With Delo and DELO in the list, DELO is found above as written, while delo matches both here
    // and is refused as ambiguous.
    const std::string key = folded(wanted);
    std::vector<std::size_t> alike;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (folded(names[i]) == key)
            alike.push_back(i);
    if (alike.size() == 1)
        return alike.front();
    const std::string sought = std::string(what) + " " + printable(wanted);
    if (alike.empty()) {
        std::string lookalikes;
        for (const std::string& name : names)
            if (const std::string letters = otherScriptLetters(name, wanted); !letters.empty())
                lookalikes += "; " + printable(name) + " is written with letters of another script: " + letters;
        throw ImportError("no " + sought + " (there are: " + nameList(names) + ")" + lookalikes);
    }
    throw ImportError(sought + " is not one name: " + printable(names[alike[0]]) + " and " + printable(names[alike[1]])
                      + " differ only in letter case; give one of them as it is written");
}

} // namespace nadbavka::import
