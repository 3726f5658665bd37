#pragma once

#include <QString>

namespace app {

// The application's title, the caption of the program's message boxes:
// the executable's file name without folder and without anything from its
// first full stop on, every character after the first in lower case.
QString applicationTitle();
QString applicationTitleFor(const QString& executablePath);

} // namespace app
