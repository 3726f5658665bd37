#pragma once

#include "report/project.h"
#include "report_check/diagnostic.h"

#include <QString>

#include <optional>
#include <vector>

namespace nadbavka::reportcheck {

struct CheckedProject {
    std::optional<report::Project> project; // loaded, unless it has an error of the file itself
    std::vector<Diagnostic> diagnostics;

    bool hasErrors() const;
};

// Loads a project file as the program does (its images included) and
// checks what its active report uses against what the letter window
// provides. Reads the file and its images, writes nothing.
CheckedProject checkProject(const QString& path);

} // namespace nadbavka::reportcheck
