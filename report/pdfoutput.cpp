/*
 * Writes a page list straight to a PDF file, one QPdfWriter page for each built page, and throws
 * ReportError when the painter or the writer reports failure.
 */
#include "report/pdfoutput.h"

#include "report/pagepainter.h"
#include "report/reporterror.h"

#include <QPainter>
#include <QPdfWriter>

namespace report {
namespace {

constexpr int pdfDpi = 1200;

[[noreturn]] void failToWrite(const QString& path) {
    throw ReportError(QStringLiteral("Не удалось записать файл PDF «%1».").arg(path));
}

} // namespace

void writePdf(const PageList& pages, const QString& path, const PdfOptions& options) {
    QPdfWriter writer(path);
    writer.setResolution(pdfDpi);
    writer.setPageLayout(pages.layout);
    writer.setTitle(options.title);
    QPainter painter;
    if (!painter.begin(&writer)) failToWrite(path);
    const PagePainter pagePainter(pages);
    for (int i = 0; i < pages.pageCount(); ++i) {
        // begin has already opened the first page; a newPage for index 0 would leave a blank one
        // in front.
        if (i > 0 && !writer.newPage()) failToWrite(path);
        if (options.onPage) options.onPage(i + 1);
        // Each page starts from the unscaled state, so scales do not multiply.
        painter.save();
        painter.scale(options.scaleX, options.scaleY);
        pagePainter.paint(painter, i);
        painter.restore();
    }
    if (!painter.end()) failToWrite(path);
}

} // namespace report
