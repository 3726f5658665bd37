/*
 * Drives a run line by line: reads a line, has it judged, builds its letter's pages, hands them to
 * the sink and reports the outcome through done.
 */
#include "batch/letter_run.h"

#include "batch/letter_sink.h"
#include "letter/letter_pages.h"

namespace batch {

LetterRun::LetterRun(CaseListReader& list, LineJudge& judge, const letter::LetterPages& pages, LetterSink& sink)
    : list_(list), judge_(judge), letterPages_(pages), sink_(sink)
{
}

bool LetterRun::run(const std::function<bool()>& goOn, const LineDone& done)
{
    for (;;) {
        if (goOn && !goOn())
            return false;
        current_ = list_.next();
        if (!current_)
            return true;
        // If this throws, current_ is still set and done has not been called, so the caller must
        // account for the line itself.
        JudgedLine judged = judge_.judge(*current_);
        bool inOutput = false;
        if (judged.letter) {
            try {
                const report::PageList built = letterPages_.pagesFor(*judged.letter);
                sink_.add(built, *judged.letter);
                judged.outcome.pages = built.pageCount();
                inOutput = true;
            } catch (...) {
                // Its card was found: the line says that its letter was not made.
                current_.reset();
                ++lines_;
                done(judged.outcome, false);
                throw;
            }
            ++letters_;
            pages_ += judged.outcome.pages;
        }
        current_.reset();
        ++lines_;
        done(judged.outcome, inOutput);
    }
}

} // namespace batch
