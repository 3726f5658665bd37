#pragma once

#include "report/page_ops.h"
#include "report/system_settings.h"

#include <QString>

#include <functional>

namespace report {

struct PrintJob {
    QString printer;
    int jobId = 0;
};

// Prints the pages at once on the system's default printer, with no dialog,
// under the settings' job title and scale. Throws ReportError, in Russian,
// when the print server cannot be reached, no printer is set up or the
// queue does not take the job.
PrintJob printToDefaultPrinter(const PageList& pages, const SystemSettings& settings,
                               const std::function<void(int pageNumber)>& onPage);

} // namespace report
