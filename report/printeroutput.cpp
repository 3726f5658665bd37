#include "report/printeroutput.h"

#include "report/cupsjob.h"
#include "report/pdfoutput.h"
#include "report/reporterror.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace report {

PrintJob printToDefaultPrinter(const PageList& pages, const SystemSettings& settings,
                               const std::function<void(int pageNumber)>& onPage) {
    // Without a server Qt finds no printer either: say which of the two it is.
    requirePrintServer();
    // Qt would quietly print into a PDF file when there is no printer.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        throw ReportError(QStringLiteral("Не найден принтер: в системе не настроен принтер по умолчанию.\n"
                                         "Установите принтер и повторите печать."));
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/report-XXXXXX.pdf"));
    if (!file.open()) {
        throw ReportError(QStringLiteral("Не удалось подготовить документ к печати: %1").arg(file.errorString()));
    }
    file.close();
    writePdf(pages, file.fileName(),
             {settings.printerTitle, settings.printerScaleX / 100.0, settings.printerScaleY / 100.0, onPage});
    const int job = submitPdfJob(printer.printerName(), file.fileName(), settings.printerTitle);
    return {printer.printerName(), job};
}

} // namespace report
