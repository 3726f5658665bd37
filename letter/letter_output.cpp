#include "letter/letter_output.h"

#include "letter/document_list.h"
#include "lookup/ado_query.h"
#include "lookup/variant_text.h"
#include "report/customconnection.h"
#include "report/reportproject.h"

#include <QWidget>

namespace letter {
namespace {

// One counter for the whole program: the report reads one letter at a time.
int rowCounter = 0;

QString pensionerText(const lookup::AdoQuery& pensioners, const char* column)
{
    return lookup::variantToText(pensioners.fieldValue(QString::fromLatin1(column)));
}

} // namespace

void printLetter(const lookup::AdoQuery& pensioners, DocumentList& documents, report::ReportProject& project,
                 QWidget* focusAfterwards)
{
    project.SetParam(QStringLiteral("nampns"), pensionerText(pensioners, "nampns"));
    project.SetParam(QStringLiteral("adr"), pensionerText(pensioners, "adres"));
    project.SetParam(QStringLiteral("delo"), pensionerText(pensioners, "delo"));
    project.Open();
    project.Execute();
    project.ClearParams();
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
    connection.WriteField(QStringLiteral("stroka"), report::DataType::dtString, 80, QStringLiteral("stroka"), QString());
}

// A row past the end (read a second time without opening again) gets no
// value, but the counter still moves on.
void writeDocumentRow(report::CustomConnection& connection, const DocumentList& documents)
{
    if (rowCounter < documents.count())
        connection.WriteStrData(QString(), documents.line(rowCounter));
    ++rowCounter;
}

int documentRowCounter() { return rowCounter; }

} // namespace letter
