#include "report/printer_output.h"

#include "report/checked_save_file.h"
#include "report/cups_job.h"
#include "report/page_source.h"
#include "report/pdf_book.h"
#include "report/report_error.h"

#include <QDir>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <memory>

namespace report {
namespace {

QString notPrepared(const QString& folder, const QString& reason)
{
    return QStringLiteral("Не удалось подготовить документ к печати: во временной папке «%1» не удалось записать "
                          "файл для принтера: %2.")
        .arg(folder, reason);
}

} // namespace

// Without a server Qt finds no printer either: say which of the two it is.
// Qt would quietly print into a PDF file when there is no printer.
QString findPrinter(const PrintTarget& target)
{
    requirePrintServer();
    if (!target.printer.isEmpty()) {
        if (QPrinterInfo::printerInfo(target.printer).isNull()) {
            throw ReportError(QStringLiteral("Не найден принтер «%1»: такого принтера в системе нет.\n"
                                             "Проверьте его имя (lpstat -p) и повторите печать.")
                                  .arg(target.printer));
        }
        return target.printer;
    }
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        throw ReportError(QStringLiteral("Не найден принтер: в системе не настроен принтер по умолчанию.\n"
                                         "Установите принтер и повторите печать."));
    }
    return printer.printerName();
}

PrintJob printPdfFile(const QString& pdfPath, const QString& title, const PrintTarget& target)
{
    const QString printer = findPrinter(target);
    return {printer, submitPdfJob(printer, pdfPath, title, target.duplex)};
}

PrintJob printPages(PageSource& pages, const SystemSettings& settings, const PrintTarget& target,
                    const std::function<void(int pageNumber)>& onPage)
{
    const QString printer = findPrinter(target);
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
    const int job = submitPdfJob(printer, file.fileName(), settings.printerTitle, target.duplex);
    return {printer, job};
}

PrintJob printToDefaultPrinter(const PageList& pages, const SystemSettings& settings,
                               const std::function<void(int pageNumber)>& onPage)
{
    PageListSource source(std::shared_ptr<const PageList>(&pages, [](const PageList*) {}));
    return printPages(source, settings, {QString(), settings.duplex}, onPage);
}

} // namespace report
