/*
 * Collects the letters through a PdfSink into a PDF in a temporary folder and sends that file to
 * the printer as one job in finish().
 */
#include "batch/print_sink.h"

#include "batch/batch_error.h"

#include <QDir>

namespace batch {
namespace {

QString jobFile(const QTemporaryDir& folder)
{
    return folder.filePath(QStringLiteral("letters.pdf"));
}

} // namespace

// pdf_ takes its path from folder_, so folder_ must stay declared before it; the reverse order of
// destruction also lets pdf_ go before its folder.
PrintSink::PrintSink(const report::PrintTarget& target, const QPageLayout& layout, const QString& title)
    : target_(target), title_(title), folder_(QDir::tempPath() + QStringLiteral("/nadbavka-letters-XXXXXX")),
      pdf_(jobFile(folder_), layout, title, target.duplex)
{
    if (!folder_.isValid()) {
        throw Error(QStringLiteral("cannot make a temporary folder for the print job in %1: %2")
                        .arg(QDir::toNativeSeparators(QDir::tempPath()), folder_.errorString()));
    }
    target_.printer = report::findPrinter(target_);
}

void PrintSink::add(const report::PageList& pages, const report::Params& pensioner)
{
    pdf_.add(pages, pensioner);
    any_ = true;
}

void PrintSink::finish()
{
    // The PDF is complete only after this call, so printing must follow it. Without letters there
    // is no file to print.
    pdf_.finish();
    if (any_)
        job_ = report::printPdfFile(jobFile(folder_), title_, target_);
}

QString PrintSink::where() const
{
    return job_.jobId > 0 ? QStringLiteral("printer %1, job %2").arg(job_.printer).arg(job_.jobId)
                          : QStringLiteral("printer %1").arg(target_.printer);
}

} // namespace batch
