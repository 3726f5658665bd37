#pragma once

#include "report/page_ops.h"
#include "report/system_settings.h"

#include <QString>

#include <functional>

namespace report {

class PageSource;

struct PrintJob {
    QString printer;
    int jobId = 0;
};

// Which printer takes a job, and how.
struct PrintTarget {
    QString printer;     // a CUPS queue by name; empty: the system's default printer
    bool duplex = false; // on both sides of the sheet, bound along the long edge
};

// Prints the pages at once, with no dialog, under the settings' job title
// and scale, as one job: on the printer the target names, else on the
// system's default printer (and on both sides where the settings ask for
// it). The job goes to the queue only once the whole document is made.
// Throws ReportError, in Russian, when the print server cannot be reached,
// the printer is not set up or the queue does not take the job.
PrintJob printToDefaultPrinter(const PageList& pages, const SystemSettings& settings,
                               const std::function<void(int pageNumber)>& onPage);
PrintJob printPages(PageSource& pages, const SystemSettings& settings, const PrintTarget& target,
                    const std::function<void(int pageNumber)>& onPage);

// The printer a target names, or the default one. Throws ReportError when
// the print server cannot be reached or there is no such printer.
QString findPrinter(const PrintTarget& target);

// Sends a PDF file that is already whole to the printer as one job.
PrintJob printPdfFile(const QString& pdfPath, const QString& title, const PrintTarget& target);

} // namespace report
