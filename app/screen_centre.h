#pragma once

class QWidget;

namespace app {

// Centres the window, frame and all, on its screen when it is first shown.
void centreAtFirstShow(QWidget* window);

} // namespace app
