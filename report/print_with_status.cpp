/*
 * Runs printing and PDF saving with an optional status window that names each page before it is
 * drawn. The window belongs to the running call and closes on return or exception. A cancel
 * request becomes a Cancelled exception thrown from the page callback.
 */
#include "report/print_with_status.h"

#include "report/page_source.h"
#include "report/pdf_book.h"
#include "report/report_error.h"
#include "report/status_window.h"

#include <memory>

namespace report {

namespace {

// Exactly longWorkPages pages still count as short.
bool longWork(const PageSource& pages)
{
    return pages.pageCount() > longWorkPages;
}

// Before each page: says which, and stops the work when asked to.
void showPage(StatusWindow* status, const QString& format, int page)
{
    if (!status)
        return;
    status->showStatus(statusText(format, page));
    // Checked before the page is drawn, so the page just named is not.
    if (status->cancelRequested())
        throw Cancelled();
}

} // namespace

PrintJob printWithStatus(PageSource& pages, const SystemSettings& settings, QWidget* statusParent)
{
    std::unique_ptr<StatusWindow> status;
    if (settings.options.showStatus)
        status = std::make_unique<StatusWindow>(settings.titleStatus, statusParent);
    if (status && longWork(pages))
        status->offerCancel();
    return printPages(pages, settings, {QString(), settings.duplex},
                      [&](int page) { showPage(status.get(), settings.printerStatusFormat, page); });
}

void savePdfWithStatus(PageSource& pages, const QString& path, const SystemSettings& settings, QWidget* statusParent)
{
    std::unique_ptr<StatusWindow> status;
    // For short work no window opens, and showPage returns at once on the null pointer.
    if (settings.options.showStatus && longWork(pages)) {
        status = std::make_unique<StatusWindow>(settings.titleStatus, statusParent);
        status->offerCancel();
    }
    writePdf(pages, path,
             {settings.printerTitle, 1.0, 1.0, [&](int page) { showPage(status.get(), settings.statusFormat, page); }});
}

PrintJob printWithStatus(const PageList& pages, const SystemSettings& settings, QWidget* statusParent)
{
    // The empty deleter makes this a borrowed pointer: the caller keeps ownership of the list.
    PageListSource source(std::shared_ptr<const PageList>(&pages, [](const PageList*) {}));
    return printWithStatus(source, settings, statusParent);
}

} // namespace report
