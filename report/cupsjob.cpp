#include "report/cupsjob.h"

#include "report/reporterror.h"

#include <cups/cups.h>

namespace report {

int submitPdfJob(const QString& printer, const QString& pdfPath, const QString& title) {
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                   pdfPath.toLocal8Bit().constData(), title.toUtf8().constData(), 0, nullptr);
    if (job <= 0) {
        throw ReportError(QStringLiteral("Принтер «%1» не принял документ на печать.\n%2")
                              .arg(printer, QString::fromUtf8(cupsLastErrorString())));
    }
    return job;
}

} // namespace report
