#pragma once

#include <QString>

namespace report {

// Sends a PDF file to a CUPS queue and returns the job id. A queue that
// refuses the job, or a failed submission, throws ReportError with the
// server's reason: Qt's own CUPS output would drop it silently. With
// duplex, the queue is asked to print on both sides, along the long edge.
int submitPdfJob(const QString& printer, const QString& pdfPath, const QString& title, bool duplex = false);

// Throws ReportError when the print server (CUPS_SERVER, the client's
// configuration or the local scheduler) cannot be reached within a few
// seconds, or when the CUPS library is missing: without a server, no
// printer can be found, and the operator must hear why.
void requirePrintServer();

} // namespace report
