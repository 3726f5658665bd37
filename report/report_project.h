#pragma once

#include "report/params.h"
#include "report/project.h"
#include "report/report_system.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace report {

// A report project file and the parameters for its next run. Loaded once,
// at the first open() or execute() that finds the file, and kept: a file
// changed on disk later is not read again.
class ReportProject : public QObject {
    Q_OBJECT

public:
    // The report looks its data connections up among owner's descendants.
    explicit ReportProject(QObject* owner);

    void setProjectFile(const QString& path) { projectFile_ = path; }
    void setEngine(ReportSystem* engine) { engine_ = engine; }

    // Replaces the value; an empty value removes the parameter.
    void setParam(const QString& name, const QString& value);
    QString param(const QString& name) const { return params_.value(name); }
    QStringList paramNames() const { return params_.keys(); }
    void clearParams() { params_.clear(); }

    // Loads the project file unless it is loaded. Throws ReportError; a
    // failed load leaves the project unloaded, so the next open() tries again.
    void open();
    // Opens if needed, then runs the active report through the engine with
    // the parameters set so far; returns when the output is finished.
    void execute();
    bool isLoaded() const { return project_.has_value(); }
    const Project* project() const { return project_ ? &*project_ : nullptr; }

private:
    QString projectFile_;
    QPointer<ReportSystem> engine_;
    std::optional<Project> project_;
    Params params_;
};

} // namespace report
