#include "report/pdf_output.h"

#include "report/pdf_book.h"

#include <QDir>

namespace report {

PdfWriteError::PdfWriteError(const QString& path, const QString& reason)
    : ReportError(QStringLiteral("Не удалось записать файл PDF «%1»: %2.").arg(QDir::toNativeSeparators(path), reason)),
      path_(path), reason_(reason)
{
}

void writePdf(const PageList& pages, const QString& path, const PdfOptions& options)
{
    PdfBook book(path, pages.layout, options);
    book.addPages(pages);
    book.finish();
}

} // namespace report
