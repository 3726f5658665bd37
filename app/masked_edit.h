#pragma once

class QLineEdit;

namespace app {

// Makes a line edit with an input mask take typing the way a masked box
// does: an empty box takes typing from its first position, focus given to
// it by the program selects what it holds, so that typing replaces it, and
// a click past the typed digits puts the cursor right after them.
// The box holds only ASCII digits (and blanks for empty positions). A paste
// (keys, menu, middle button) or a drop is taken only when it is a number
// that fits the box, and then replaces what the box held; anything else is
// refused whole with the beep.
void behaveAsMaskedBox(QLineEdit* edit);

} // namespace app
