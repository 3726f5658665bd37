#pragma once

#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_value;

namespace lookup {

// The number that a text of plain ASCII digits writes (zeros before it not
// counting, as in the case-number box); nothing for any other text (a
// blank, a sign, a point, a letter, no digit at all) and for a number past
// 64 bits.
std::optional<long long> plainDigitsValue(std::string_view text);

// Whether a card's case number, of whatever storage class a card file made
// elsewhere gave it, is the number searched for: an integer or a real of
// the same value, or a text of plain digits that writes it. Blobs and NULL
// are no case number. A value searched for that is not a number finds
// nothing.
bool caseNumberMatches(sqlite3_value* caseNumber, sqlite3_value* searched);

// The name of the SQL function case_number_is(delo, number) that
// registerCaseNumberMatch() adds, for the statements that say so.
constexpr const char* caseNumberFunction = "case_number_is";

// Adds case_number_is(case number, searched) to the connection. Returns
// false if the engine refused it.
bool registerCaseNumberMatch(sqlite3* db);

} // namespace lookup
