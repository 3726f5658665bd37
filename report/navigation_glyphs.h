#pragma once

#include <QIcon>

namespace report {

enum class NavigationGlyph { First, Previous, Next, Last };

// The picture of a page-navigation button: the icon theme's, or else
// arrows drawn in the text colour of the application's palette as it is
// when they are painted (dimmed when the button is disabled), so that they
// show on a dark toolbar as on a light one. The style's own media pictures
// are black whatever the palette.
QIcon navigationIcon(NavigationGlyph glyph);

} // namespace report
