/*
 * Finds a column or table name in a list, first exactly as written and then without regard to
 * letter case, and words the error when that gives no single answer.
 */
#include "tools/import/column_names.h"

#include "tools/import/import_error.h"
#include "tools/import/utf8_text.h"

#include <glib.h>

#include <memory>

namespace nadbavka::import {
namespace {

std::string folded(std::string_view name)
{
    const std::unique_ptr<gchar, decltype(&g_free)> fold(g_utf8_casefold(name.data(), static_cast<gssize>(name.size())),
                                                         &g_free);
    return fold ? std::string(fold.get()) : std::string(name);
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

// Among "Delo" and "DELO", the wanted "DELO" gives index 1 by the exact pass, while "delo" matches
// both when folded and is refused. With "Delo" alone, "delo" gives 0. The word in `what` only goes
// into the messages.
std::size_t findName(const std::vector<std::string>& names, std::string_view wanted, std::string_view what)
{
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return i;
    const std::string key = folded(wanted);
    std::vector<std::size_t> alike;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (folded(names[i]) == key)
            alike.push_back(i);
    if (alike.size() == 1)
        return alike.front();
    const std::string sought = std::string(what) + " " + printable(wanted);
    if (alike.empty())
        throw ImportError("no " + sought + " (there are: " + nameList(names) + ")");
    // Two or more names are alike here, so the first two can be indexed; further ones are not
    // listed.
    throw ImportError(sought + " is not one name: " + printable(names[alike[0]]) + " and " + printable(names[alike[1]])
                      + " differ only in letter case; give one of them as it is written");
}

} // namespace nadbavka::import
