#pragma once
// Finding a table or column by the name an administrator gives.

#include <string>
#include <string_view>
#include <vector>

namespace nadbavka::import {

// The index of the name that is `wanted`: the one written exactly so, or
// else the only one that differs from it in letter case alone (any
// script, as Access compares names). Throws ImportError saying what was
// sought (`what`, e.g. "column delo") and listing the names there are,
// with the characters of any that differs from it only in letters of
// another script (a Cyrillic с for a Latin c), which look alike.
std::size_t findName(const std::vector<std::string>& names, std::string_view wanted, std::string_view what);

// "a, b, c", each name as it is written.
std::string nameList(const std::vector<std::string>& names);

} // namespace nadbavka::import
