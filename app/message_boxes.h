#pragma once

#include <QString>

namespace app {

// The two boxes the operator sees: modal, centred on the screen, captioned
// with the application's title, with one OK button.

// The program's own messages, with no icon.
void showMessage(const QString& text);

// An error no handler caught: the message (with a full stop added when its
// last character sorts after the full stop) and the stop icon. The same
// line goes to standard error.
void showStandardError(const QString& message);

// The text that box shows for a message.
QString standardErrorText(const QString& message);

} // namespace app
