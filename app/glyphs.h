#pragma once

#include <QIcon>

// The pictures of the two glyph buttons: a green check mark for the OK
// kind and an open door for the close kind. Taken from the desktop's icon
// theme when it has them, drawn here otherwise.
QIcon okGlyph();
QIcon closeGlyph();
