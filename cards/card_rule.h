#pragma once
// What becomes of values that do not fit the pensioner table: which are
// kept as they are and reported, and which stop the import or the load.
// One rule for every tool that writes the table from a card file
// (nadbavka-import, nadbavka-load-postgres --from).
//
// Kept, and reported by row: no case number, case number 0, a case number
// below 1 or over five digits, no name, no address (each also as an empty
// text). The program copes with each: it shows the value's own text, and
// the card is found the ways still open to it.
// Refused: a case number that is not a whole number in digits within the
// column's range (text such as "12a", a fraction, a number past
// 2147483647). The column holds whole numbers, and keeping such a value
// would mean making another case number of it.

#include "cards/card.h"
#include "cards/card_fields.h"

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace nadbavka::cards {

// The case number a text stands for, if it is a whole number the column
// holds: digits, a minus sign before them, zeros after a decimal point.
std::optional<long long> wholeCaseNumber(std::string_view text);

class CardRule {
public:
    // The card to write, its texts moved out of the fields; a row that is
    // refused gives a card all the same, which is never written, since
    // refused() then stops the import. `place` says where the row lies,
    // when it is listed.
    Card take(CardFields& fields, const RowPlace& place);

    bool refused() const { return refusedRows() > 0; }
    long long refusedRows() const { return seen_[NotWhole].rows; }
    long long rowsReported() const { return rowsReported_; }
    // Each kind seen: a line with the count and what it means, then the
    // first rows of that kind; nothing when every row fit.
    void report(std::ostream& out, std::string_view prefix) const;

    enum Misfit { NotWhole, NoCaseNumber, CaseNumberZero, OutOfReach, NoName, NoAddress, MisfitCount };

private:
    void note(Misfit misfit, const CardFields& fields, const RowPlace& place);

    struct Seen {
        long long rows = 0;
        std::vector<std::string> examples;
    };
    std::array<Seen, MisfitCount> seen_;
    long long misfits_ = 0;
    long long rowsReported_ = 0;
};

} // namespace nadbavka::cards
