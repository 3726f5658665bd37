#pragma once

#include "report/project.h"
#include "report_check/diagnostic.h"

#include <QByteArray>

#include <vector>

namespace nadbavka::reportcheck {

// A warning for each item of the report that reaches past the right margin:
// after a change of paper or orientation it prints into the margin, or off
// the paper and is lost.
std::vector<Diagnostic> checkItemsFitPage(const QByteArray& bytes, const report::Report& report);

} // namespace nadbavka::reportcheck
