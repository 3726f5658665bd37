#pragma once

class QLineEdit;

// Makes a line edit with an input mask take typing the way a masked box
// does: an empty box takes typing from its first position, focus given to
// it by the program selects what it holds, so that typing replaces it, and
// a click past the typed digits puts the cursor right after them.
void behaveAsMaskedBox(QLineEdit* edit);
