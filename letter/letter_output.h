#pragma once

#include "report/params.h"

class QWidget;

namespace lookup {
class AdoQuery;
}
namespace report {
class CustomConnection;
class ReportProject;
} // namespace report

namespace letter {

class DocumentList;

// The letter report's three parameters from the query's current row, each
// by the strict conversion: a value that is missing or null throws its error.
report::Params pensionerParams(const lookup::AdoQuery& pensioners);

// Hands the current pensioner to the letter report as its three parameters
// and runs the report; when its preview has closed, clears the parameters,
// empties the document list and gives the focus back. A pensioner value
// that is missing or null stops the letter with its error.
void printLetter(const lookup::AdoQuery& pensioners, DocumentList& documents, report::ReportProject& project,
                 QWidget* focusAfterwards);

// The report's data connection, one row per document list line, one field.
void openDocumentRows(report::CustomConnection& connection, const DocumentList& documents);
void declareDocumentColumns(report::CustomConnection& connection);
void writeDocumentRow(report::CustomConnection& connection, const DocumentList& documents);

} // namespace letter
