#pragma once

class QWidget;

namespace app {

// Centres the window, frame and all, on its screen when it is first shown;
// a window larger than the screen's free area is first made as large as it.
void centreAtFirstShow(QWidget* window);

} // namespace app
