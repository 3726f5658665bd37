#include "report/pdf_output.h"

#include "report/checked_save_file.h"
#include "report/page_painter.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>

namespace report {
namespace {

constexpr int pdfDpi = 1200;

// False when the painter could not draw; write errors show on the file.
bool paintPdf(const PageList& pages, QIODevice& file, const PdfOptions& options)
{
    QPdfWriter writer(&file);
    writer.setResolution(pdfDpi);
    writer.setPageLayout(pages.layout);
    writer.setTitle(options.title);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const PagePainter pagePainter(pages);
    for (int i = 0; i < pages.pageCount(); ++i) {
        if (i > 0 && !writer.newPage())
            return false;
        if (options.onPage)
            options.onPage(i + 1);
        painter.save();
        painter.scale(options.scaleX, options.scaleY);
        pagePainter.paint(painter, i);
        painter.restore();
    }
    return painter.end();
}

} // namespace

PdfWriteError::PdfWriteError(const QString& path, const QString& reason)
    : ReportError(QStringLiteral("Не удалось записать файл PDF «%1»: %2.").arg(QDir::toNativeSeparators(path), reason)),
      path_(path), reason_(reason)
{
}

// QPainter::end() succeeds whatever became of the writes, so the file
// itself says whether it is whole.
void writePdf(const PageList& pages, const QString& path, const PdfOptions& options)
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PdfWriteError(path, file.failure());
    if (!paintPdf(pages, file, options)) {
        file.cancelWriting();
        throw PdfWriteError(path, QStringLiteral("страницы не удалось нарисовать"));
    }
    if (!file.finish())
        throw PdfWriteError(path, file.failure());
}

} // namespace report
