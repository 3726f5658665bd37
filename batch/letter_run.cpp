#include "batch/letter_run.h"

#include "batch/letter_plan.h"
#include "batch/letter_sink.h"
#include "letter/letter_pages.h"

namespace batch {

bool lookUpAndMakeLetters(LetterPlanner& planner, const letter::LetterPages& pages, LetterSink& sink,
                          const std::function<bool(int done, int total)>& goOn)
{
    LetterPlan& plan = planner.plan();
    while (!planner.atEnd()) {
        if (goOn && !goOn(planner.done(), planner.total()))
            return false;
        const std::size_t planned = plan.letters.size();
        planner.next();
        if (plan.letters.size() == planned)
            continue;
        PlannedLetter& letter = plan.letters.back();
        const report::PageList built = pages.pagesFor(letter.pensioner);
        sink.add(built, letter.pensioner);
        LineOutcome& outcome = plan.lines[std::size_t(letter.outcome)];
        outcome.pages = built.pageCount();
        outcome.made = sink.eachLetterWhole();
        letter.pensioner = {}; // made: nothing more needs it
    }
    if (goOn && !goOn(planner.total(), planner.total()))
        return false;
    sink.finish();
    for (const PlannedLetter& letter : plan.letters)
        plan.lines[std::size_t(letter.outcome)].made = true;
    return true;
}

} // namespace batch
