#pragma once

#include <QString>

namespace app {

// The program's own messages: a modal box centred on the screen, captioned
// with the application's title, with no icon and one OK button.
void showMessage(const QString& text);

} // namespace app
