#include "report/print_with_status.h"

#include "report/status_window.h"

#include <memory>

namespace report {

PrintJob printWithStatus(const PageList& pages, const SystemSettings& settings, QWidget* statusParent)
{
    std::unique_ptr<StatusWindow> status;
    if (settings.options.showStatus)
        status = std::make_unique<StatusWindow>(settings.titleStatus, statusParent);
    return printToDefaultPrinter(pages, settings, [&](int page) {
        if (status)
            status->showStatus(statusText(settings.printerStatusFormat, page));
    });
}

} // namespace report
