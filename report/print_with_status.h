#pragma once

#include "report/page_ops.h"
#include "report/printer_output.h"
#include "report/system_settings.h"

class QWidget;

namespace report {

class PageSource;

// Prints the pages at once on the default printer (printPages) while the
// status window, when the settings ask for one, says which page goes out.
// The window is gone when this returns or throws, so that what the caller
// shows next is not behind it. Throws ReportError.
PrintJob printWithStatus(const PageList& pages, const SystemSettings& settings, QWidget* statusParent);
PrintJob printWithStatus(PageSource& pages, const SystemSettings& settings, QWidget* statusParent);

} // namespace report
