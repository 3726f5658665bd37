#pragma once

#include "batch/letter_sink.h"

#include <QSet>
#include <QString>

namespace batch {

// Each letter a PDF file of its own in a folder, named by the report
// project's pdf-name pattern as "Сохранить в PDF" proposes it
// ("48-2005 Ромашкин.pdf"); a name already taken in this run gets " (2)",
// " (3)" ... Each file is whole when add() returns, or not there. A file
// of the same name from before is replaced only if it is a PDF.
class PdfFolderSink : public LetterSink {
public:
    // Makes the folder if it is not there (not its parents). Throws batch::Error.
    PdfFolderSink(const QString& folder, const QString& namePattern, const QString& title);

    void add(const report::PageList& pages, const report::Params& pensioner) override;
    void finish() override {}
    bool eachLetterWhole() const override { return true; }
    QString where() const override;

    // The file the last letter went into.
    const QString& lastFile() const { return lastFile_; }

private:
    QString fileFor(const report::Params& pensioner);

    QString folder_;
    QString pattern_;
    QString title_;
    QSet<QString> taken_;
    QString lastFile_;
};

} // namespace batch
