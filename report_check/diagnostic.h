#pragma once

#include "report/project.h"

#include <QString>

namespace nadbavka::reportcheck {

// One finding of the check, where the project file says it (line 0: the
// file as a whole, or the command line).
struct Diagnostic {
    enum class Severity { Warning, Error };

    Severity severity = Severity::Warning;
    report::SourcePos pos;
    QString message;
};

} // namespace nadbavka::reportcheck
