#pragma once

#include "report/page_ops.h"
#include "report/params.h"
#include "report/project.h"

#include <QDate>
#include <QObject>
#include <QPlainTextEdit>
#include <QStringList>

#include <memory>

namespace letter {

class DocumentList;

// The pages of letters to many pensioners, each as the print command has
// the report build them: one report project, one document list handed to
// the report through the window's data connection, row by row, and each
// pensioner's three parameters. A letter's pages are built when asked for
// and kept by nobody here, so that any number of letters costs the memory
// of one.
class LetterPages {
public:
    LetterPages(const report::Project& project, const QStringList& documentLines, QDate today = QDate::currentDate());
    ~LetterPages();
    LetterPages(const LetterPages&) = delete;
    LetterPages& operator=(const LetterPages&) = delete;

    // Throws report::ReportError.
    report::PageList pagesFor(const report::Params& pensioner) const;

    const report::Project& project() const { return project_; }
    const QStringList& documentLines() const { return lines_; }
    QDate today() const { return today_; }

private:
    const report::Project& project_;
    QStringList lines_;
    QDate today_;
    QPlainTextEdit holder_; // the window's hidden memo, never shown
    std::unique_ptr<DocumentList> documents_;
    QObject owner_; // the data connection's owner, where the report looks for it
};

} // namespace letter
