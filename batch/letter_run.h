#pragma once

#include "batch/case_list.h"
#include "batch/letter_plan.h"

#include <functional>
#include <optional>

namespace letter {
class LetterPages;
}

namespace batch {

class LetterSink;

// Reads the list's lines as they come, looks each up and makes its letter
// as soon as its card is found, so that a run holds no line, letter or
// pensioner past its own turn: a run of any length needs the memory of
// one letter.
class LetterRun {
public:
    // Told of each line once it is done, in the list's order; inOutput:
    // its letter was handed over to the sink.
    using LineDone = std::function<void(const LineOutcome& line, bool inOutput)>;

    LetterRun(CaseListReader& list, LineJudge& judge, const letter::LetterPages& pages, LetterSink& sink);

    // Goes on to the end of the list, asking goOn before each line; false
    // when goOn stopped it. The sink is not finished here. Throws what the
    // list reader, the sink or the report throws, and lookup::Error when
    // the database cannot be read: the line then being done is current().
    bool run(const std::function<bool()>& goOn, const LineDone& done);

    // The line read but not done when run() threw.
    const std::optional<ListLine>& current() const { return current_; }
    int linesDone() const { return lines_; }
    int lettersMade() const { return letters_; } // handed over to the sink
    int pagesMade() const { return pages_; }

private:
    CaseListReader& list_;
    LineJudge& judge_;
    const letter::LetterPages& letterPages_;
    LetterSink& sink_;
    std::optional<ListLine> current_;
    int lines_ = 0;
    int letters_ = 0;
    int pages_ = 0;
};

} // namespace batch
