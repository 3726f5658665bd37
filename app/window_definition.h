#pragma once

#include "letter/document_composer.h"
#include "lookup/grid_columns_model.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace app {

// A window definition (tfm_exampl.ui, tfm_kolm.ui) says in Qt's own terms
// all that Qt can say: geometry, fonts' faces, colours, texts, tab order,
// the glyph buttons' icons (a theme icon, else a picture of glyphs.qrc),
// the default button, the close button's click, the bottom strip held on
// the bottom edge by a layout. What Qt cannot say it gives as dynamic
// properties ("Add dynamic property" in Designer), all read here:
//
//   pixelSize     int         the font's height in pixels; a .ui font has
//                             only points, which would follow the screen's
//                             density
//   autoSize      bool        false: a label keeps its size; otherwise a
//                             label sizes itself to its text
//   fillRole      "Button"    a panel's surface in the system's button
//                             colour, whatever the desktop's scheme
//   alignment     "center"    every line of a memo centred
//   followedBy    string list the controls on the same line that move right
//                             when this label grows into them
//   position      "poScreenCenter"  the window centred on the screen at its
//                             first display
//   dataField     string      the field of the current record the control
//                             shows
//   columnFields, columnTitles, columnWidths  string lists: the grid's
//                             columns, their titles and widths in pixels
//   documentText  string      on a check box: the hidden label or memo
//                             whose text the letter lists when it is ticked
//
// Beyond these, a line edit with an input mask behaves as a masked box,
// and text stays readable on the surfaces whose colour the definition fixes.

// Makes the pictures the definitions name (glyphs.qrc) available; run
// before a definition is applied.
void registerDefinitionResources();

// The font height in pixels the definition gives the control itself.
inline constexpr char pixelSizeProperty[] = "pixelSize";
std::optional<int> ownPixelSize(const QWidget* control);

// Applies the dynamic properties that shape the window; run once both
// definitions of a window are applied.
void finishWindowDefinition(QWidget* window);

// The controls that show a field of the current record, with that field.
std::vector<std::pair<QWidget*, QString>> boundControlsOf(const QWidget* window);

// The grid's columns as its definition lists them.
std::vector<lookup::GridColumnsModel::Column> gridColumnsOf(const QWidget* grid);

// The documents the letter can list, each check box with the hidden label
// or memo that holds its text, in the order the boxes stand in the
// definition.
std::vector<letter::DocumentSources::Document> documentsOf(const QWidget* window);

} // namespace app
