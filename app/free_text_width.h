#pragma once

namespace app {

// The free-text box's width once "Редактировать" has widened it: about the
// letter's, so that a paragraph breaks in the letter much as in the box.
inline constexpr int widenedFreeTextWidth = 625;

} // namespace app
