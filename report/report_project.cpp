/*
 * Keeps run parameters and a project loaded on first use, and passes both to the engine on
 * execute().
 */
#include "report/report_project.h"

#include "report/project_loader.h"
#include "report/report_error.h"
#include "report/report_system.h"

namespace report {

ReportProject::ReportProject(QObject* owner) : QObject(owner) {}

void ReportProject::setParam(const QString& name, const QString& value)
{
    if (value.isEmpty()) {
        params_.remove(name);
    } else {
        params_.insert(name, value);
    }
}

void ReportProject::open()
{
    if (project_)
        return;
    project_ = loadProjectFile(projectFile_);
}

void ReportProject::execute()
{
    open();
    // engine_ is a QPointer, so this also catches an engine destroyed after setEngine().
    if (!engine_)
        throw ReportError(QStringLiteral("The report project has no report system to run it"));
    engine_->run(*project_, project_->activeReport(), params_, parent());
}

} // namespace report
