#pragma once

#include <QString>

namespace app {

// The box that shows an error no handler caught: the message (with a full
// stop added when its last character sorts after the full stop), the
// application's title, the stop icon and one OK button.
void showStandardError(const QString& message);

// The text that box shows for a message.
QString standardErrorText(const QString& message);

} // namespace app
