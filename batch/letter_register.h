#pragma once

#include "batch/letter_plan.h"

#include <QString>

#include <memory>
#include <optional>

namespace report {
class CheckedSaveFile;
}

namespace batch {

// What became of a line, as the register says it.
QString outcomeText(const LineOutcome& line);
// What the window says of a line before its letters are made: the same,
// but of a letter only that its number is shared.
QString plannedText(const LineOutcome& line);

// The register a department files beside what it sent, written whole or
// not at all: a CSV table (UTF-8, comma-separated, CR LF, as RFC 4180 has
// it) with one row for each line of the list that held something: its
// line, the case number, the name, the letter's pages and what became of
// it, in Russian. Row by row, so that a list of a million lines needs no
// more memory than one; it takes the place of an earlier file only once
// finished. Throws batch::Error saying why it cannot.
class RegisterFile {
public:
    explicit RegisterFile(const QString& path);
    ~RegisterFile();
    RegisterFile(const RegisterFile&) = delete;
    RegisterFile& operator=(const RegisterFile&) = delete;

    void add(const LineOutcome& line);
    void finish();
    // Leaves the earlier file, or none, at the path.
    void cancel();

private:
    void write(const QByteArray& bytes);
    [[noreturn]] void fail();

    QString path_;
    std::unique_ptr<report::CheckedSaveFile> file_;
    bool written_ = true;
};

void writeRegister(const LetterPlan& plan, const QString& path);

// The register of a run, written as its lines are done, so that a run of
// any length holds none of it. The letters of an output that is whole
// only at its end (one PDF file, one print job) are made all together or
// not at all, and only the end of the run tells which: their rows are
// written both ways, into two files, and finish() keeps the one that came
// true.
class RunRegister {
public:
    RunRegister(const QString& path, bool lettersWholeAtEnd);

    // A line done. For a letter, inOutput: handed over to the output, and
    // so made once the output is finished; its pages are in `line`.
    void add(const LineOutcome& line, bool inOutput);
    void finish(bool outputFinished);

private:
    bool wholeAtEnd_;
    RegisterFile ifFinished_;
    std::optional<RegisterFile> ifNot_;
};

// The register's place beside an output: FILE.pdf gives FILE.csv, a
// folder gives реестр.csv in it.
QString registerBesidePdf(const QString& pdfPath);
QString registerInFolder(const QString& folder);

} // namespace batch
