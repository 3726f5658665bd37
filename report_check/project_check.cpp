/*
 * Opens a project file, parses it, loads its images and gathers the findings of the two checks
 * into one CheckedProject. Problems with the file and syntax errors come back as Error diagnostics
 * rather than exceptions, so a caller looks at the diagnostics and at whether a project is
 * present.
 */
#include "report_check/project_check.h"

#include "report/project_loader.h"
#include "report/project_parser.h"
#include "report/project_syntax_error.h"
#include "report_check/letter_window_check.h"
#include "report_check/page_fit_check.h"
#include "report_check/project_references.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace nadbavka::reportcheck {

bool CheckedProject::hasErrors() const
{
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Diagnostic::Severity::Error; });
}

CheckedProject checkProject(const QString& path)
{
    CheckedProject checked;
    const auto fileError = [&](const QString& what) {
        checked.diagnostics.push_back({Diagnostic::Severity::Error, {}, what});
        return checked;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fileError(QStringLiteral("the file does not exist"));
    if (!info.isFile())
        return fileError(QStringLiteral("this is not a file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileError(QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    // One byte more than allowed lets the parser see an oversized file as such.
    const QByteArray bytes = file.read(report::ProjectLimits::maxBytes + 1);
    try {
        report::Project project = report::parseProject(bytes, info.absolutePath());
        report::loadProjectImages(project);
        // This assigns the whole list, so it must come before the page fit findings are appended.
        checked.diagnostics = checkAgainstLetterWindow(projectReferences(bytes, project.activeReport().name));
        for (Diagnostic& outside : checkItemsFitPage(bytes, project.activeReport()))
            checked.diagnostics.push_back(std::move(outside));
        // Set last, so a ProjectSyntaxError from the calls above leaves the project empty. An
        // unknown connection throws nothing: the project is then present although hasErrors() is
        // true.
        checked.project = std::move(project);
    } catch (const report::ProjectSyntaxError& error) {
        checked.diagnostics.push_back({Diagnostic::Severity::Error, error.pos(), error.problem()});
    }
    return checked;
}

} // namespace nadbavka::reportcheck
