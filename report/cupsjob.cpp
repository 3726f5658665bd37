/*
 * Submits a PDF file to a CUPS queue through two functions looked up in the client library at run
 * time. The first call loads the library and keeps the pointers for the life of the process; each
 * submission checks them before use.
 */
#include "report/cupsjob.h"

#include "report/reporterror.h"

#include <cups/cups.h>
#include <dlfcn.h>

namespace report {
namespace {

// The CUPS client library and its own dependencies (TLS, Kerberos, service
// discovery) are loaded at the first print, not when the program starts.
struct CupsCalls {
    decltype(&cupsPrintFile2) printFile = nullptr;
    decltype(&cupsLastErrorString) lastError = nullptr;
};

const CupsCalls& cups()
{
    static const CupsCalls calls = [] {
        CupsCalls loaded;
        // If the library or a name in it is not found, the pointer stays null and submitPdfJob
        // throws. That outcome is kept as well, so the load is not tried again.
        if (void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            loaded.printFile = reinterpret_cast<decltype(&cupsPrintFile2)>(dlsym(library, "cupsPrintFile2"));
            loaded.lastError = reinterpret_cast<decltype(&cupsLastErrorString)>(dlsym(library, "cupsLastErrorString"));
        }
        return loaded;
    }();
    return calls;
}

} // namespace

int submitPdfJob(const QString& printer, const QString& pdfPath, const QString& title) {
    const CupsCalls& calls = cups();
    if (!calls.printFile || !calls.lastError)
        throw ReportError(QStringLiteral("Печать недоступна: не установлена библиотека CUPS (пакет libcups2)."));
    const int job = calls.printFile(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(),
                                    pdfPath.toLocal8Bit().constData(), title.toUtf8().constData(), 0, nullptr);
    // CUPS job ids are positive; 0 means failure, and the reason is read before any other CUPS
    // call can replace it.
    if (job <= 0) {
        throw ReportError(QStringLiteral("Принтер «%1» не принял документ на печать.\n%2")
                              .arg(printer, QString::fromUtf8(calls.lastError())));
    }
    return job;
}

} // namespace report
