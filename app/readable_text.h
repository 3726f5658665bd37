#pragma once

class QWidget;

namespace app {

// Text on a surface whose colour the window definition fixes (the white
// window, the sky-blue check boxes, the white free-text box) takes the
// system's text colour only while that reads on it; under a dark colour
// scheme, whose text is light, it becomes black (or white on a dark
// surface). Text on the system's own surfaces keeps the system's colours.
// Run once the definition's surfaces are in place.
void keepTextReadable(QWidget* control);

} // namespace app
