#pragma once

#include "batch/letter_sink.h"
#include "report/pdf_output.h"

#include <QPageLayout>

#include <memory>

namespace report {
class PdfBook;
}

namespace batch {

// Every letter into one PDF file, each beginning on a page of its own and
// numbering its pages as a single letter does. With duplex, a letter of an
// odd number of pages is followed by a blank one, so that the next begins
// on the front of a sheet. The file is made at the first letter and is
// there, whole, only once the sink has finished.
class PdfSink : public LetterSink {
public:
    PdfSink(const QString& path, const QPageLayout& layout, const QString& title, bool duplex);
    ~PdfSink() override;

    void add(const report::PageList& pages, const report::Params& pensioner) override;
    void finish() override;
    bool eachLetterWhole() const override { return false; }
    QString where() const override;

    int pageCount() const;

private:
    QString path_;
    QPageLayout layout_;
    QString title_;
    bool duplex_;
    std::unique_ptr<report::PdfBook> book_;
};

} // namespace batch
