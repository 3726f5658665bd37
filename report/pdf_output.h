#pragma once

#include "report/page_ops.h"
#include "report/report_error.h"

#include <QString>

#include <functional>

namespace report {

struct PdfOptions {
    QString title;
    double scaleX = 1.0; // 1.0 = 100 %
    double scaleY = 1.0;
    std::function<void(int pageNumber)> onPage; // before each page is drawn
};

// A PDF file that could not be written, and why (a full disk, say).
class PdfWriteError : public ReportError {
public:
    PdfWriteError(const QString& path, const QString& reason);

    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    QString path_;
    QString reason_;
};

// Writes the pages as a PDF file with embedded, searchable text. The file
// appears at the path only when it is whole; an earlier file there stays
// as it was until then. Throws PdfWriteError when the file cannot be written.
void writePdf(const PageList& pages, const QString& path, const PdfOptions& options);

// Whether a PDF may be written at the path: nothing is there, or a PDF
// file is. Any other file (a report project, a database) is never
// written over.
bool mayWritePdfAt(const QString& path);

} // namespace report
