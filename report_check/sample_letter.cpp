/*
 * Makes one letter as a PDF with no window shown: the rows fill a document list, a data connection
 * serves them to the report through three callbacks, and the report system runs the project's
 * active report into the given file. The callbacks capture the list by reference, so they hold
 * only during this call.
 */
#include "report_check/sample_letter.h"

#include "letter/document_list.h"
#include "letter/letter_output.h"
#include "letter/report_interface.h"
#include "report/custom_connection.h"
#include "report/report_system.h"

#include <QPlainTextEdit>

namespace nadbavka::reportcheck {

int renderSampleLetter(const report::Project& project, const SampleLetter& letter, const QString& pdfPath)
{
    QPlainTextEdit holder; // the window's hidden memo, never shown
    letter::DocumentList documents(&holder);
    documents.append(letter.rows);

    QObject owner;
    auto* connection = new report::CustomConnection(&owner);
    connection->setObjectName(QString::fromLatin1(letter::documentConnection));
    connection->onOpen = [&](report::CustomConnection& c) { letter::openDocumentRows(c, documents); };
    connection->onGetCols = [](report::CustomConnection& c) { letter::declareDocumentColumns(c); };
    connection->onGetRow = [&](report::CustomConnection& c) { letter::writeDocumentRow(c, documents); };

    report::ReportSystem system;
    system.settings().options.showStatus = false;
    system.setDefaultDest(report::Destination::File);
    system.setOutputFileName(pdfPath);
    // Stays 0 if the signal never comes; if it comes more than once, the last count is returned.
    int pages = 0;
    QObject::connect(&system, &report::ReportSystem::pagesGenerated, &system, [&](int count) { pages = count; });
    system.run(project, project.activeReport(), letter.params, &owner);
    return pages;
}

} // namespace nadbavka::reportcheck
