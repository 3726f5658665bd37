#include "report/printer_output.h"

#include "report/checked_save_file.h"
#include "report/cups_job.h"
#include "report/pdf_output.h"
#include "report/report_error.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace report {
namespace {

QString notPrepared(const QString& folder, const QString& reason)
{
    return QStringLiteral("Не удалось подготовить документ к печати: во временной папке «%1» не удалось записать "
                          "файл для принтера: %2.")
        .arg(folder, reason);
}

} // namespace

PrintJob printToDefaultPrinter(const PageList& pages, const SystemSettings& settings,
                               const std::function<void(int pageNumber)>& onPage)
{
    // Without a server Qt finds no printer either: say which of the two it is.
    requirePrintServer();
    // Qt would quietly print into a PDF file when there is no printer.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        throw ReportError(QStringLiteral("Не найден принтер: в системе не настроен принтер по умолчанию.\n"
                                         "Установите принтер и повторите печать."));
    }
    // The letter goes to the queue only whole: a temporary folder that runs
    // full cuts the file, and the queue would print what there is of it.
    const QString folder = QDir::toNativeSeparators(QDir::tempPath());
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/report-XXXXXX.pdf"));
    errno = 0;
    if (!file.open())
        throw ReportError(notPrepared(folder, fileFailure(errno, file.errorString())));
    file.close();
    try {
        writePdf(pages, file.fileName(),
                 {settings.printerTitle, settings.printerScaleX / 100.0, settings.printerScaleY / 100.0, onPage});
    } catch (const PdfWriteError& error) {
        throw ReportError(notPrepared(folder, error.reason()));
    }
    const int job = submitPdfJob(printer.printerName(), file.fileName(), settings.printerTitle);
    return {printer.printerName(), job};
}

} // namespace report
