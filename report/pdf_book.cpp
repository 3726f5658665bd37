/*
 * Writes a PDF page by page through a painter on a QPdfWriter, which writes into a save file. Each
 * page passes through startPage, which moves the writer on and reports the page number. The book
 * ends once, by finish or by cancel, and the destructor cancels one that is still open.
 */
#include "report/pdf_book.h"

#include "report/page_painter.h"
#include "report/page_source.h"

namespace report {
namespace {

constexpr int pdfDpi = 1200;
const char* const notDrawn = "страницы не удалось нарисовать";

} // namespace

PdfBook::PdfBook(const QString& path, const QPageLayout& layout, const PdfOptions& options)
    : path_(path), options_(options), file_(path)
{
    if (!file_.open(QIODevice::WriteOnly))
        throw PdfWriteError(path_, file_.failure());
    writer_ = std::make_unique<QPdfWriter>(&file_);
    writer_->setResolution(pdfDpi);
    writer_->setPageLayout(layout);
    writer_->setTitle(options_.title);
    if (!painter_.begin(writer_.get())) {
        // The destructor does not run when a constructor throws, so the writing is cancelled here.
        file_.cancelWriting();
        throw PdfWriteError(path_, QString::fromUtf8(notDrawn));
    }
}

PdfBook::~PdfBook()
{
    if (!done_)
        cancel();
}

void PdfBook::startPage()
{
    // The writer already stands on its first page after begin, so newPage is called from the
    // second page on.
    if (pages_ > 0 && !writer_->newPage())
        throw PdfWriteError(path_, QString::fromUtf8(notDrawn));
    ++pages_;
    if (options_.onPage)
        options_.onPage(pages_);
}

void PdfBook::addPage(const std::function<void(QPainter&)>& paint)
{
    startPage();
    // Save and restore keep the scale from building up: at 0.5 the second page would otherwise
    // come out at 0.25.
    painter_.save();
    painter_.scale(options_.scaleX, options_.scaleY);
    paint(painter_);
    painter_.restore();
}

void PdfBook::addPages(const PageList& pages)
{
    const PagePainter pagePainter(pages);
    for (int i = 0; i < pages.pageCount(); ++i)
        addPage([&](QPainter& painter) { pagePainter.paint(painter, i); });
}

void PdfBook::addBlankPage()
{
    startPage();
}

void PdfBook::check() const
{
    if (file_.failed())
        throw PdfWriteError(path_, file_.failure());
}

// QPainter::end() succeeds whatever became of the writes, so the file
// itself says whether it is whole.
void PdfBook::finish()
{
    // Set first, so that the destructor does not cancel again if this throws.
    done_ = true;
    const bool drawn = painter_.end();
    if (!drawn) {
        file_.cancelWriting();
        throw PdfWriteError(path_, QString::fromUtf8(notDrawn));
    }
    if (!file_.finish())
        throw PdfWriteError(path_, file_.failure());
}

void PdfBook::cancel()
{
    done_ = true;
    file_.cancelWriting(); // what the painter still writes goes nowhere
    if (painter_.isActive())
        painter_.end();
    file_.commit(); // with the writing cancelled, this only removes the file beside the target
}

void writePdf(PageSource& source, const QString& path, const PdfOptions& options)
{
    PdfBook book(path, source.layout(), options);
    for (int i = 0; i < source.pageCount(); ++i) {
        book.addPage([&](QPainter& painter) { source.paint(painter, i); });
        // Stops a long run at the first page after which a failed write shows.
        book.check();
    }
    book.finish();
}

} // namespace report
