/*
 * Writes a built page list to a PDF through PdfBook, and tells whether a path may be written to.
 */
#include "report/pdf_output.h"

#include "report/pdf_book.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool mayWritePdfAt(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, so a link is tested for separately.
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    return info.isFile() && file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

} // namespace report
