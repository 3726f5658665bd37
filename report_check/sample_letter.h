#pragma once

#include "report/params.h"
#include "report/project.h"

#include <QString>
#include <QStringList>

namespace nadbavka::reportcheck {

// A letter to try a project with: the parameters and the document list
// lines that the window would hand the report.
struct SampleLetter {
    report::Params params;
    QStringList rows;
};

// Renders the project's active report into a PDF file as the program makes
// the letter: the parameters, and the rows through the window's own data
// connection. Returns the number of pages. Throws report::ReportError.
int renderSampleLetter(const report::Project& project, const SampleLetter& letter, const QString& pdfPath);

} // namespace nadbavka::reportcheck
