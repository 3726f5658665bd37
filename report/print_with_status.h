#pragma once

#include "report/page_ops.h"
#include "report/printer_output.h"
#include "report/system_settings.h"

class QWidget;

namespace report {

class PageSource;

// Pages beyond which printing or saving is long work, which the status
// window offers to cancel: more than a letter or a report of its kind has.
constexpr int longWorkPages = 10;

// Prints the pages at once on the default printer (printPages) while the
// status window, when the settings ask for one, says which page goes out;
// for long work it also offers Cancel, which throws Cancelled before the job
// goes to the printer. The window is gone when this returns or throws, so
// that what the caller shows next is not behind it. Throws ReportError.
PrintJob printWithStatus(const PageList& pages, const SystemSettings& settings, QWidget* statusParent);
PrintJob printWithStatus(PageSource& pages, const SystemSettings& settings, QWidget* statusParent);

// Writes the pages into a PDF file (writePdf); for long work, the status
// window, when the settings ask for one, says which page is being generated, as the settings' status
// format has it, and offers Cancel, which throws Cancelled and leaves no
// file (an earlier one stays as it was). Throws ReportError.
void savePdfWithStatus(PageSource& pages, const QString& path, const SystemSettings& settings, QWidget* statusParent);

} // namespace report
