#pragma once

#include "report/project.h"

#include <QByteArray>
#include <QString>

namespace report {

// What the loader accepts at most; anything beyond is an error, never a crash.
struct ProjectLimits {
    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int maxReports = 100;
    static constexpr int maxItems = 10000;
    // Counted before the XML reader sees the element: it takes time that
    // grows with the square of an element's attributes.
    static constexpr int maxAttributes = 64;
    static constexpr int maxFileNamePlaceholders = 100;
};

// Reads a project from the bytes of a project file. Image paths are resolved
// against baseDir but not read (see loadProjectImages). A pure function of
// its input: touches no file. Throws ProjectSyntaxError.
Project parseProject(const QByteArray& bytes, const QString& baseDir);

} // namespace report
