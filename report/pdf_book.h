#pragma once

#include "report/checked_save_file.h"
#include "report/page_ops.h"
#include "report/pdf_output.h"

#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <memory>

namespace report {

class PageSource;

// A PDF file written page by page as the pages come, from one report or
// from many, so that none of them has to be held until the end. Like
// writePdf's, the file appears at its path only when finish() has found
// it whole; a book given up, or destroyed unfinished, leaves nothing there
// (an earlier file stays as it was).
class PdfBook {
public:
    // Throws PdfWriteError when the file cannot be made.
    PdfBook(const QString& path, const QPageLayout& layout, const PdfOptions& options);
    ~PdfBook();
    PdfBook(const PdfBook&) = delete;
    PdfBook& operator=(const PdfBook&) = delete;

    // Every page of a built report, in order.
    void addPages(const PageList& pages);
    // One page drawn by `paint`, its origin the page's top-left corner.
    void addPage(const std::function<void(QPainter&)>& paint);
    void addBlankPage();
    int pageCount() const { return pages_; }

    // Throws PdfWriteError as soon as a write has failed (a full disk), so
    // that a long run need not go on to the end to hear it.
    void check() const;
    // Throws PdfWriteError; the file is then not there.
    void finish();
    void cancel();

private:
    void startPage();

    QString path_;
    PdfOptions options_;
    CheckedSaveFile file_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    int pages_ = 0;
    bool done_ = false;
};

// Writes every page of a source into a PDF file, as writePdf does.
void writePdf(PageSource& source, const QString& path, const PdfOptions& options);

} // namespace report
