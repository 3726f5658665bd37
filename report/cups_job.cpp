/*
 * Sends PDF files to CUPS through functions looked up at run time, and tells a missing library, a
 * silent server and a refused job apart by their messages. Both public functions first get the
 * function table from cups(), which loads it once and throws if it is incomplete. A submission
 * that fails is followed by a connection attempt, which decides whether the server or the printer
 * is reported.
 */
#include "report/cups_job.h"

#include "report/report_error.h"

#include <cups/cups.h>
#include <dlfcn.h>

namespace report {
namespace {

// The CUPS client library and its own dependencies (TLS, Kerberos, service
// discovery) are loaded at the first print, not when the program starts.
struct CupsCalls {
    // decltype only takes the type from the CUPS header and makes no reference to the function, so
    // the program does not need the library in order to start.
    decltype(&cupsPrintFile2) printFile = nullptr;
    decltype(&cupsLastErrorString) lastError = nullptr;
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&httpConnect2) connect = nullptr;
    decltype(&httpClose) close = nullptr;
    decltype(&cupsAddOption) addOption = nullptr;
    decltype(&cupsFreeOptions) freeOptions = nullptr;

    bool complete() const
    {
        return printFile && lastError && server && port && encryption && connect && close && addOption && freeOptions;
    }
};

// A name the library lacks gives a null pointer, which complete() later notices.
template<typename Call> void bind(void* library, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(dlsym(library, name));
}

const CupsCalls& cups()
{
    // Filled once per process, and a failed load is remembered too: a library installed later is
    // found only after a restart. The handle is never closed, since the pointers need the library
    // to stay loaded.
    static const CupsCalls calls = [] {
        CupsCalls loaded;
        if (void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL)) {
            bind(library, "cupsPrintFile2", loaded.printFile);
            bind(library, "cupsLastErrorString", loaded.lastError);
            bind(library, "cupsServer", loaded.server);
            bind(library, "ippPort", loaded.port);
            bind(library, "cupsEncryption", loaded.encryption);
            bind(library, "httpConnect2", loaded.connect);
            bind(library, "httpClose", loaded.close);
            bind(library, "cupsAddOption", loaded.addOption);
            bind(library, "cupsFreeOptions", loaded.freeOptions);
        }
        return loaded;
    }();
    // Checked outside the initialiser, so that every call with an incomplete table throws, not
    // just the first.
    if (!calls.complete())
        throw ReportError(QStringLiteral("Печать недоступна: не установлена библиотека CUPS (пакет libcups2)."));
    return calls;
}

// Long enough for a server across the network, short enough for an operator.
constexpr int connectTimeoutMs = 5000;

// The server as an administrator writes it: a socket's path, or host:port.
QString serverName(const CupsCalls& calls)
{
    const QString server = QString::fromUtf8(calls.server());
    return server.startsWith(QLatin1Char('/')) ? server : QStringLiteral("%1:%2").arg(server).arg(calls.port());
}

[[noreturn]] void unreachable(const CupsCalls& calls)
{
    throw ReportError(QStringLiteral("Нет связи со службой печати: сервер печати «%1» не отвечает.\n"
                                     "Проверьте, что служба печати (CUPS) запущена, и повторите печать.")
                          .arg(serverName(calls)));
}

bool reachable(const CupsCalls& calls)
{
    // AF_UNSPEC allows IPv4 and IPv6 alike, and the 1 asks for a blocking connection. It serves
    // only as a test and is closed at once.
    http_t* http = calls.connect(calls.server(), calls.port(), nullptr, AF_UNSPEC, calls.encryption(), 1,
                                 connectTimeoutMs, nullptr);
    if (!http)
        return false;
    calls.close(http);
    return true;
}

} // namespace

void requirePrintServer()
{
    const CupsCalls& calls = cups();
    if (!reachable(calls))
        unreachable(calls);
}

int submitPdfJob(const QString& printer, const QString& pdfPath, const QString& title, bool duplex)
{
    const CupsCalls& calls = cups();
    int optionCount = 0;
    cups_option_t* options = nullptr;
    // addOption may move the array, hence the pointer to it, and returns the new count, which
    // printFile and freeOptions both need.
    if (duplex)
        optionCount = calls.addOption("sides", "two-sided-long-edge", optionCount, &options);
    const int job = calls.printFile(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), pdfPath.toLocal8Bit().constData(),
                                    title.toUtf8().constData(), optionCount, options);
    // Released before the result is looked at, so that the throwing paths do not leak the options.
    calls.freeOptions(optionCount, options);
    if (job > 0)
        return job;
    // Copied before the connection attempt below, whose own CUPS calls could replace the last
    // error.
    const QString reason = QString::fromUtf8(calls.lastError());
    if (!reachable(calls))
        unreachable(calls); // the server went away since the printer was found
    throw ReportError(QStringLiteral("Принтер «%1» не принял документ на печать.\n%2").arg(printer, reason));
}

} // namespace report
