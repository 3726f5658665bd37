#pragma once
// Common Russian surnames (masculine form) and first names, the raw material of
// fictional pensioners. Every name on a generated card is a combination of these.

#include <span>
#include <string_view>

namespace nadbavka::cards {

std::span<const std::string_view> maleSurnames();
std::span<const std::string_view> maleFirstNames();
std::span<const std::string_view> femaleFirstNames();

} // namespace nadbavka::cards
