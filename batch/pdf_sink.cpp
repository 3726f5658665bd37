/*
 * Gathers letters into one PDF book, opened by the first add() and completed by finish(); without
 * letters no book is made.
 */
#include "batch/pdf_sink.h"

#include "report/pdf_book.h"

#include <QDir>

namespace batch {

PdfSink::PdfSink(const QString& path, const QPageLayout& layout, const QString& title, bool duplex)
    : path_(path), layout_(layout), title_(title), duplex_(duplex)
{
}

PdfSink::~PdfSink() = default;

void PdfSink::add(const report::PageList& pages, const report::Params&)
{
    // The blank page is added only when another letter follows: after 3 pages it is page 4, and
    // the next letter begins on page 5.
    if (!book_)
        book_ = std::make_unique<report::PdfBook>(path_, layout_, report::PdfOptions{title_, 1.0, 1.0, {}});
    else if (duplex_ && book_->pageCount() % 2 == 1)
        book_->addBlankPage();
    book_->addPages(pages);
    book_->check();
}

void PdfSink::finish()
{
    if (book_)
        book_->finish();
}

int PdfSink::pageCount() const
{
    return book_ ? book_->pageCount() : 0;
}

QString PdfSink::where() const
{
    return QDir::toNativeSeparators(path_);
}

} // namespace batch
