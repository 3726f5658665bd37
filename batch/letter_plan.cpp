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

LetterPlanner::LetterPlanner(const CaseList& list, CardLookup& cards)
    : list_(list), cards_(cards), firstLineOf_(caseNumbers, 0)
{
    plan_.lines.reserve(list.lines.size());
}

void LetterPlanner::next()
{
    if (atEnd())
        return;
    const ListLine& line = list_.lines[next_];
    LineOutcome outcome;
    outcome.line = line.line;
    outcome.caseNumber = line.caseNumber;
    if (line.kind != ListLine::Kind::CaseNumber) {
        outcome.kind = LineOutcome::Kind::NotACaseNumber;
        outcome.listKind = line.kind;
        outcome.text = line.text;
    } else if (const int first = firstLineOf_[std::size_t(line.caseNumber)]; first > 0) {
        outcome.kind = LineOutcome::Kind::Repeated;
        outcome.firstLine = first;
    } else {
        // Looked up before it counts as seen: a database that fails here
        // leaves the line to be tried again.
        const CardsFound found = cards_.find(line.caseNumber);
        firstLineOf_[std::size_t(line.caseNumber)] = line.line;
        if (found.count == 0) {
            outcome.kind = LineOutcome::Kind::NoCard;
        } else {
            outcome.name = found.names.constFirst();
            if (found.count > 1)
                outcome.sharedWith = found.names;
            if (!found.problem.isEmpty()) {
                outcome.kind = LineOutcome::Kind::UnfitCard;
                outcome.text = found.problem;
            } else {
                plan_.letters.push_back({int(plan_.lines.size()), found.letter});
            }
        }
    }
    plan_.lines.push_back(std::move(outcome));
    ++next_;
}

void LetterPlanner::markTheRestNotReached()
{
    for (; !atEnd(); ++next_) {
        LineOutcome outcome;
        outcome.line = list_.lines[next_].line;
        outcome.caseNumber = list_.lines[next_].caseNumber;
        outcome.text = list_.lines[next_].text;
        outcome.kind = LineOutcome::Kind::NotReached;
        plan_.lines.push_back(std::move(outcome));
    }
}

} // namespace batch
