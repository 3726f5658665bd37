#pragma once

#include "report/project.h"

#include <QString>

namespace report {

// Reads the images a parsed project names. A missing file or one that is
// not an image is a ProjectSyntaxError at the <image> element.
void loadProjectImages(Project& project);

// Loads a project file and its images. Throws ReportError: for a missing
// file exactly "The following reporting project does not exist:\r\"PATH\"",
// otherwise a message that names the file, the line and column and the fault.
Project loadProjectFile(const QString& path);

} // namespace report
