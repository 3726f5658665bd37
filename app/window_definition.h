#pragma once

#include "letter/document_composer.h"

#include <vector>

class QWidget;

// Applies what a window definition says beyond Qt's own properties, given
// there as dynamic properties: font heights in pixels ("pixelSize"), labels
// that size themselves to their text (unless "autoSize" is false), panel
// surfaces ("fillRole"), centred memo lines ("alignment"), button glyphs
// ("glyphKind": bkOK, bkClose) and controls kept on the bottom edge
// ("align": alBottom), the controls that move right when a label grows into
// them ("followedBy"); line edits with an input mask behave as masked boxes,
// and text stays readable on the surfaces whose colour the definition fixes.
// Run once both definitions of a window are applied.
void finishWindowDefinition(QWidget* window);

// The documents the letter can list, each check box with the hidden label
// or memo that holds its text ("documentText" names it), in the order the
// boxes stand in the definition.
std::vector<letter::DocumentSources::Document> documentsOf(const QWidget* window);
