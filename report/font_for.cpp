#include "report/font_for.h"

namespace report {

QFont fontFor(const FontDef& def)
{
    QFont font(def.family);
    font.setPointSizeF(def.pointSize);
    font.setBold(def.bold);
    font.setItalic(def.italic);
    // Unhinted outlines keep text widths the same on screen, paper and PDF.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace report
