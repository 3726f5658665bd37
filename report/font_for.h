#pragma once

#include "report/project.h"

#include <QFont>

namespace report {

// The font a project's font definition is drawn and measured in.
QFont fontFor(const FontDef& def);

} // namespace report
