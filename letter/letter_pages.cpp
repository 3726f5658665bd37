/*
 * Serves one document list, filled in the constructor, to the report through a named connection
 * whose callbacks open it, declare its columns and write its rows; pagesFor() builds one
 * pensioner's pages, finding that connection by name.
 */
#include "letter/letter_pages.h"

#include "letter/document_list.h"
#include "letter/letter_output.h"
#include "letter/report_interface.h"
#include "report/custom_connection.h"
#include "report/page_builder.h"

namespace letter {

LetterPages::LetterPages(const report::Project& project, const QStringList& documentLines, QDate today)
    : project_(project), lines_(documentLines), today_(today), documents_(std::make_unique<DocumentList>(&holder_))
{
    documents_->append(lines_);
    // owner_ is declared after documents_ and so destroyed first, taking with it this child
    // connection, whose callbacks use the list.
    auto* connection = new report::CustomConnection(&owner_);
    connection->setObjectName(QString::fromLatin1(documentConnection));
    connection->onOpen = [this](report::CustomConnection& c) { openDocumentRows(c, *documents_); };
    connection->onGetCols = [](report::CustomConnection& c) { declareDocumentColumns(c); };
    connection->onGetRow = [this](report::CustomConnection& c) { writeDocumentRow(c, *documents_); };
}

// Defined here, where DocumentList is complete, as unique_ptr needs to delete it.
LetterPages::~LetterPages() = default;

report::PageList LetterPages::pagesFor(const report::Params& pensioner) const
{
    const report::BuildInput input{
        project_,  project_.activeReport(),
        pensioner, [this](const QString& name) {
                                       return owner_.findChild<report::CustomConnection*>(name); },
        {},        today_};
    return report::buildPages(input);
}

} // namespace letter
