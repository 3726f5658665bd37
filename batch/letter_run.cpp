#include "batch/letter_run.h"

#include "batch/letter_plan.h"
#include "batch/letter_sink.h"
#include "letter/letter_pages.h"

namespace batch {

bool makeLetters(LetterPlan& plan, const letter::LetterPages& pages, LetterSink& sink,
                 const std::function<bool(int made, int total)>& goOn)
{
    const int total = int(plan.letters.size());
    for (int i = 0; i < total; ++i) {
        if (goOn && !goOn(i, total))
            return false;
        const PlannedLetter& letter = plan.letters[std::size_t(i)];
        const report::PageList built = pages.pagesFor(letter.pensioner);
        sink.add(built, letter.pensioner);
        LineOutcome& outcome = plan.lines[std::size_t(letter.outcome)];
        outcome.pages = built.pageCount();
        outcome.made = sink.eachLetterWhole();
    }
    if (goOn && !goOn(total, total))
        return false;
    sink.finish();
    for (const PlannedLetter& letter : plan.letters)
        plan.lines[std::size_t(letter.outcome)].made = true;
    return true;
}

} // namespace batch
