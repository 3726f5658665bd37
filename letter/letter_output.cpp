#include "letter/letter_output.h"

#include "letter/document_list.h"
#include "letter/report_interface.h"
#include "lookup/ado_query.h"
#include "lookup/variant_text.h"
#include "report/custom_connection.h"
#include "report/report_project.h"

#include <QWidget>

namespace letter {
namespace {

// One counter for the whole program: the report reads one letter at a time.
int rowCounter = 0;

QString pensionerText(const lookup::AdoQuery& pensioners, std::string_view column)
{
    return lookup::variantToText(
        pensioners.fieldValue(QString::fromLatin1(column.data(), static_cast<qsizetype>(column.size()))));
}

} // namespace

report::Params pensionerParams(const lookup::AdoQuery& pensioners)
{
    report::Params params;
    for (const auto& [parameter, column] : pensionerParameters) {
        const QString value = pensionerText(pensioners, column);
        if (!value.isEmpty()) // as the report project keeps them: an empty value is no parameter
            params.insert(QString::fromLatin1(parameter), value);
    }
    return params;
}

void printLetter(const lookup::AdoQuery& pensioners, DocumentList& documents, report::ReportProject& project,
                 QWidget* focusAfterwards)
{
    // One at a time: those read before a value that fails stay set.
    for (const auto& [parameter, column] : pensionerParameters)
        project.setParam(QString::fromLatin1(parameter), pensionerText(pensioners, column));
    project.open();
    project.execute();
    project.clearParams();
    documents.clear();
    focusAfterwards->setFocus();
}

void openDocumentRows(report::CustomConnection& connection, const DocumentList& documents)
{
    connection.setDataRows(documents.count());
    rowCounter = 0;
}

void declareDocumentColumns(report::CustomConnection& connection)
{
    const QString field = QString::fromLatin1(documentField);
    connection.declareField(field, report::DataType::dtString, documentFieldWidth, field, QString());
}

// A row past the end (read a second time without opening again) gets no
// value, but the counter still moves on.
void writeDocumentRow(report::CustomConnection& connection, const DocumentList& documents)
{
    if (rowCounter < documents.count())
        connection.writeStrData(QString(), documents.line(rowCounter));
    ++rowCounter;
}

} // namespace letter
