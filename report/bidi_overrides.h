#pragma once

#include <QString>

namespace report {

// The text with its directional overrides carried out on the characters
// themselves: what a right-to-left override (U+202E) covers, up to its
// pop (U+202C), the next paragraph separator or line break or the end,
// comes out in reverse order, one grapheme at a time, and the override
// characters and their pops go; a left-to-right override (U+202D) only
// goes. Embeddings and isolates stay for the layout.
//
// For the print preview: it records each run of text to lay it out again
// later and keeps the run's characters but not the direction an override
// forced on them, so that without this it would show "вонатеП" where the
// window, the PDF and the paper show "Петанов". (Letters of a
// right-to-left script under a right-to-left override, which that override
// leaves as they are, come out reversed in the preview.)
QString withOverridesApplied(const QString& text);

} // namespace report
