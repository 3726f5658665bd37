#pragma once

#include "batch/pdf_sink.h"
#include "report/printer_output.h"

#include <QTemporaryDir>

namespace batch {

// Every letter in one print job, as PdfSink lays them out: the job goes to
// the printer only once the last letter is in it, so that a run stopped or
// failed half-way prints nothing. The printer is looked for at once, before
// any letter is made.
class PrintSink : public LetterSink {
public:
    // Throws report::ReportError when there is no such printer, or no print server.
    PrintSink(const report::PrintTarget& target, const QPageLayout& layout, const QString& title);

    void add(const report::PageList& pages, const report::Params& pensioner) override;
    void finish() override;
    bool eachLetterWhole() const override { return false; }
    QString where() const override;

    const report::PrintJob& job() const { return job_; }

private:
    report::PrintTarget target_;
    QString title_;
    QTemporaryDir folder_;
    PdfSink pdf_;
    bool any_ = false;
    report::PrintJob job_;
};

} // namespace batch
