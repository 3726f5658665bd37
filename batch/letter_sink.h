#pragma once

#include "report/page_ops.h"
#include "report/params.h"

#include <QString>

namespace batch {

// Where the letters of a run go, one letter at a time.
class LetterSink {
public:
    virtual ~LetterSink() = default;

    // Takes one letter's pages. Throws common::Error when it cannot; the
    // run then ends.
    virtual void add(const report::PageList& pages, const report::Params& pensioner) = 0;
    // After the last letter. Throws common::Error. A sink given up before
    // this leaves no output of its own but the letters that are whole by
    // themselves.
    virtual void finish() = 0;
    // Each letter is whole in the output as soon as add() returns (a file
    // of its own); else the letters are there only once finish() returns.
    virtual bool eachLetterWhole() const = 0;
    // What the output is, for the last line of a run: a file, a folder, a
    // print job.
    virtual QString where() const = 0;
};

} // namespace batch
