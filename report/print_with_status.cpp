#include "report/print_with_status.h"

#include "report/page_source.h"
#include "report/status_window.h"

#include <memory>

namespace report {

PrintJob printWithStatus(PageSource& pages, const SystemSettings& settings, QWidget* statusParent)
{
    std::unique_ptr<StatusWindow> status;
    if (settings.options.showStatus)
        status = std::make_unique<StatusWindow>(settings.titleStatus, statusParent);
    return printPages(pages, settings, {QString(), settings.duplex}, [&](int page) {
        if (status)
            status->showStatus(statusText(settings.printerStatusFormat, page));
    });
}

PrintJob printWithStatus(const PageList& pages, const SystemSettings& settings, QWidget* statusParent)
{
    PageListSource source(std::shared_ptr<const PageList>(&pages, [](const PageList*) {}));
    return printWithStatus(source, settings, statusParent);
}

} // namespace report
