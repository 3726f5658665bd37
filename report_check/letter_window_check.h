#pragma once

#include "report_check/diagnostic.h"
#include "report_check/project_references.h"

#include <QStringList>

#include <vector>

namespace nadbavka::reportcheck {

// What a report uses that the letter window does not hand it: a parameter
// or a field prints empty (a warning); a connection it does not have stops
// every letter (an error). A name that differs from one the window has only
// in letter case or a letter or two is named as what was likely meant.
std::vector<Diagnostic> checkAgainstLetterWindow(const std::vector<Reference>& references);

// The same for parameters given on the command line.
std::vector<Diagnostic> checkSampleParameters(const QStringList& names);

} // namespace nadbavka::reportcheck
