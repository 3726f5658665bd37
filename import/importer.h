#pragma once
// One import: the rows of the source, the rule for values that do not
// fit, the target replaced, and what the tool says about it.

#include "import/import_options.h"

namespace nadbavka::import {

// Gives the exit status; throws ImportError when nothing was written.
int runImport(const ImportOptions& options);

} // namespace nadbavka::import
