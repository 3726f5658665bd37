#pragma once

#include "report/params.h"

#include <QString>
#include <QStringList>

namespace report {

// A file name made from the report's parameters, as a project's pdf-name
// gives it: literal text, {name} for a parameter's value, {name:N} for its
// first N words (1 to 99), {{ and }} for the braces themselves.
struct FileNamePattern {
    // Empty when the pattern is sound, else what is wrong with it.
    static QString problem(const QString& pattern);
    // The parameters the pattern names, in order.
    static QStringList parameters(const QString& pattern);
    // The pattern filled in and made a safe file name (safeFileName); an
    // empty text when nothing is left of it.
    static QString expand(const QString& pattern, const Params& params);
};

// What a text must lose to be a file name and never a path: a '/' or '\'
// becomes '-', a control character or line break a blank, format characters
// (bidirectional overrides among them) go; runs of blanks and of dots shrink
// to one, blanks and dots at either end go; at most maxFileNameBytes bytes in
// UTF-8, cut between characters. What is left may be empty.
inline constexpr int maxFileNameBytes = 200;
QString safeFileName(const QString& text);

} // namespace report
