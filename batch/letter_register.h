#pragma once

#include "batch/letter_plan.h"

#include <QString>

namespace batch {

// What became of a line, as the register says it.
QString outcomeText(const LineOutcome& line);
// What the window says of a line before its letters are made: the same,
// but of a letter only that its number is shared.
QString plannedText(const LineOutcome& line);

// Writes the register a department files beside what it sent, whole or
// not at all: a CSV table (UTF-8, comma-separated, CR LF, as RFC 4180 has
// it) with one row for each line of the list that held something: its
// line, the case number, the name, the letter's pages and what became of
// it, in Russian. Row by row, so that a list of a million lines needs no
// more memory than one. Throws batch::Error saying why it cannot.
void writeRegister(const LetterPlan& plan, const QString& path);

// The register's place beside an output: FILE.pdf gives FILE.csv, a
// folder gives реестр.csv in it.
QString registerBesidePdf(const QString& pdfPath);
QString registerInFolder(const QString& folder);

} // namespace batch
