#pragma once

#include "report/pageops.h"

#include <QString>

#include <functional>

namespace report {

struct PdfOptions {
    QString title;
    double scaleX = 1.0;                         // 1.0 = 100 %
    double scaleY = 1.0;
    std::function<void(int pageNumber)> onPage;  // before each page is drawn
};

// Writes the pages as a PDF file with embedded, searchable text.
// Throws ReportError when the file cannot be written.
void writePdf(const PageList& pages, const QString& path, const PdfOptions& options);

} // namespace report
