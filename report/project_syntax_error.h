#pragma once

#include "report/project.h"
#include "report/report_error.h"

namespace report {

// A project file that cannot be read as a project: where and what.
class ProjectSyntaxError : public ReportError {
public:
    ProjectSyntaxError(SourcePos pos, const QString& what) : ReportError(describe(pos, what)), pos_(pos), what_(what) {}

    SourcePos pos() const { return pos_; }
    const QString& problem() const { return what_; }

private:
    static QString describe(SourcePos pos, const QString& what)
    {
        if (pos.line <= 0)
            return what;
        return QStringLiteral("line %1, column %2: %3").arg(pos.line).arg(pos.column).arg(what);
    }

    SourcePos pos_;
    QString what_;
};

} // namespace report
