/*
 * Turns the lines of a list into outcomes and, where a card is found, into the parameters of a
 * letter. LineJudge settles one line and remembers the numbers it has seen; LetterPlanner feeds it
 * the list in order and gathers the results in a LetterPlan. A run that ends early has the rest of
 * its lines filled in by markTheRestNotReached().
 */
#include "batch/letter_plan.h"

#include "batch/card_lookup.h"

#include <algorithm>

namespace batch {
namespace {

constexpr int caseNumbers = 100000; // 0 to 99999

} // namespace

int LetterPlan::count(LineOutcome::Kind kind) const
{
    return int(
        std::count_if(lines.begin(), lines.end(), [kind](const LineOutcome& line) { return line.kind == kind; }));
}

int LetterPlan::sharedCount() const
{
    return int(std::count_if(lines.begin(), lines.end(), [](const LineOutcome& line) {
        return line.kind == LineOutcome::Kind::Letter && !line.sharedWith.isEmpty();
    }));
}

int LetterPlan::madeCount() const
{
    return int(std::count_if(lines.begin(), lines.end(), [](const LineOutcome& line) { return line.made; }));
}

// The table has one slot for each possible case number, so a repeat is found by index without a
// search. Zero means not seen, which works only while list lines are numbered from 1.
LineJudge::LineJudge(CardLookup& cards) : cards_(cards), firstLineOf_(caseNumbers, 0) {}

JudgedLine LineJudge::judge(const ListLine& line)
{
    JudgedLine judged;
    LineOutcome& outcome = judged.outcome;
    outcome.line = line.line;
    outcome.caseNumber = line.caseNumber;
    if (line.kind != ListLine::Kind::CaseNumber) {
        outcome = badLine(line);
        return judged;
    }
    // The number is used as an index unchecked: a line of kind CaseNumber must hold 0 to 99999.
    if (const int first = firstLineOf_[std::size_t(line.caseNumber)]; first > 0) {
        outcome.kind = LineOutcome::Kind::Repeated;
        outcome.firstLine = first;
        return judged;
    }
    // Looked up before it counts as seen: a database that fails here
    // leaves the line to be tried again.
    CardsFound found = cards_.find(line.caseNumber);
    firstLineOf_[std::size_t(line.caseNumber)] = line.line;
    if (found.count == 0) {
        outcome.kind = LineOutcome::Kind::NoCard;
        return judged;
    }
    outcome.name = found.names.constFirst();
    if (found.count > 1)
        outcome.sharedWith = found.names;
    if (!found.problem.isEmpty()) {
        outcome.kind = LineOutcome::Kind::UnfitCard;
        outcome.text = found.problem;
    } else {
        judged.letter = std::move(found.letter);
    }
    return judged;
}

LineOutcome badLine(const ListLine& line)
{
    LineOutcome outcome;
    outcome.line = line.line;
    outcome.kind = LineOutcome::Kind::NotACaseNumber;
    outcome.listKind = line.kind;
    outcome.text = line.text;
    return outcome;
}

LineOutcome notReached(const ListLine& line)
{
    LineOutcome outcome;
    outcome.line = line.line;
    outcome.caseNumber = line.caseNumber;
    outcome.text = line.text;
    outcome.kind = LineOutcome::Kind::NotReached;
    return outcome;
}

LetterPlanner::LetterPlanner(const CaseList& list, CardLookup& cards) : list_(list), judge_(cards)
{
    plan_.lines.reserve(list.lines.size());
}

void LetterPlanner::next()
{
    if (atEnd())
        return;
    JudgedLine judged = judge_.judge(list_.lines[next_]);
    // Before the outcome is pushed, the size of lines is the index it is about to get.
    if (judged.letter)
        plan_.letters.push_back({int(plan_.lines.size()), std::move(*judged.letter)});
    plan_.lines.push_back(std::move(judged.outcome));
    ++next_;
}

void LetterPlanner::markTheRestNotReached()
{
    for (; !atEnd(); ++next_)
        plan_.lines.push_back(notReached(list_.lines[next_]));
}

} // namespace batch
