#pragma once

#include "batch/case_list.h"
#include "report/params.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace batch {

class CardLookup;

// What becomes of one line of the list.
struct LineOutcome {
    enum class Kind : quint8 {
        Letter,         // a card has the number: its letter
        NoCard,         // no card has the number
        Repeated,       // the number stood on an earlier line, which has its letter
        NotACaseNumber, // the line is no case number (ListLine's kind says why)
        UnfitCard,      // the card's values cannot make a letter (a null name, say)
        NotReached,     // the run ended before the line: no letter
    };

    int line = 0;
    int caseNumber = -1;
    Kind kind = Kind::Letter;
    ListLine::Kind listKind = ListLine::Kind::CaseNumber; // for NotACaseNumber
    QString text;                                         // NotACaseNumber: the line as shown; UnfitCard: why
    int firstLine = 0;                                    // Repeated: the line that has the letter
    QString name;                                         // Letter, UnfitCard: the card's name
    QStringList sharedWith; // Letter: the names of every card with the number, when more than one
    int pages = 0;          // Letter: its pages, once made
    bool made = false;      // Letter: made, and in the output
};

// A letter to make, in the order of the list.
struct PlannedLetter {
    int outcome = 0; // index into LetterPlan::lines
    report::Params pensioner;
};

struct LetterPlan {
    std::vector<LineOutcome> lines;
    std::vector<PlannedLetter> letters;

    int count(LineOutcome::Kind kind) const;
    int sharedCount() const; // letters whose number several cards share
    int madeCount() const;
};

// What one line of the list comes to, and the parameters of its letter if
// it has one.
struct JudgedLine {
    LineOutcome outcome;
    std::optional<report::Params> letter;
};

// Looks a list's lines up one at a time, as they come. Every number once:
// a number given again gets no second letter.
class LineJudge {
public:
    explicit LineJudge(CardLookup& cards);

    // Throws lookup::Error when the database cannot be read; the line
    // then counts as not yet seen.
    JudgedLine judge(const ListLine& line);

private:
    CardLookup& cards_;
    std::vector<int> firstLineOf_; // by case number; 0: not yet in the list
};

// A line that is no case number.
LineOutcome badLine(const ListLine& line);
// A line that a run that ended early did not reach.
LineOutcome notReached(const ListLine& line);

// Looks the list's case numbers up one at a time, so that a window can do
// it bit by bit between its events, and keeps what became of each line.
// Throws lookup::Error from next() when the database cannot be read.
class LetterPlanner {
public:
    LetterPlanner(const CaseList& list, CardLookup& cards);

    bool atEnd() const { return next_ >= list_.lines.size(); }
    int done() const { return int(next_); }
    int total() const { return int(list_.lines.size()); }
    void next();
    // A run that ends early: the lines not looked up, so that the plan
    // says of every line of the list what became of it.
    void markTheRestNotReached();

    LetterPlan& plan() { return plan_; }

private:
    const CaseList& list_;
    LineJudge judge_;
    std::size_t next_ = 0;
    LetterPlan plan_;
};

} // namespace batch
