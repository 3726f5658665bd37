#pragma once

#include <QString>

namespace report {

// Sends a PDF file to a CUPS queue and returns the job id. A queue that
// refuses the job, or a failed submission, throws ReportError with the
// server's reason: Qt's own CUPS output would drop it silently.
int submitPdfJob(const QString& printer, const QString& pdfPath, const QString& title);

} // namespace report
