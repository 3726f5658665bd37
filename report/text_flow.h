#pragma once

#include "report/project.h"

#include <QFont>
#include <QString>

#include <vector>

namespace report {

// One line of a text item that is set line by line, in millimetres from the
// item's top-left corner.
struct FlowLine {
    QString text;      // without its trailing blanks
    double left = 0.0; // the first-line indent, or 0
    double top = 0.0;
    bool justified = false; // spread over the width: every line of a justified paragraph but its last
};

struct TextFlow {
    std::vector<FlowLine> lines;
    double ascent = 0.0; // from a line's top to its baseline
    double height = 0.0; // from the item's top to the bottom of its last line
};

struct FlowOptions {
    double width = 0.0; // millimetres
    bool wrap = false;
    bool justify = false;
    ParagraphStyle style;
};

// Sets a text into lines. Every line of the text is a paragraph; with wrap,
// a paragraph breaks at blanks to stay within the width, and inside a word
// only where the word alone is wider. The text is measured at one fixed
// resolution whatever the device, so that the page builder and every device
// that draws the page break the lines at the same places.
TextFlow flowText(const QString& text, const QFont& font, const FlowOptions& options);

} // namespace report
