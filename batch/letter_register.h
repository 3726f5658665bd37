#pragma once

#include "batch/letter_plan.h"

#include <QByteArray>
#include <QString>

namespace batch {

// The register a department files beside what it sent: a CSV table
// (UTF-8, comma-separated, CR LF, as RFC 4180 has it) with one row for
// each line of the list that held something: its line, the case number,
// the name, the letter's pages and what became of it, in Russian.
QByteArray registerTable(const LetterPlan& plan);

// What became of a line, as the register says it.
QString outcomeText(const LineOutcome& line);
// What the window says of a line before its letters are made: the same,
// but of a letter only that its number is shared.
QString plannedText(const LineOutcome& line);

// Writes the register whole, or not at all. Throws report::PdfWriteError's
// kin, batch::Error, saying why.
void writeRegister(const LetterPlan& plan, const QString& path);

// The register's place beside an output: FILE.pdf gives FILE.csv, a
// folder gives реестр.csv in it.
QString registerBesidePdf(const QString& pdfPath);
QString registerInFolder(const QString& folder);

} // namespace batch
