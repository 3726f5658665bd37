/*
 * Decides whether a stored case number is the number searched for, and offers that test to SQL as
 * a function of two arguments. The storage class of the stored value chooses the comparison.
 * Except between two reals, both sides are first brought to 64-bit integers, and a side that has
 * no such form matches nothing.
 */
#include "lookup/sqlite/case_number_match.h"

#include <cmath>
#include <sqlite3.h>

namespace lookup {
namespace {

// A real that is a whole number within 64 bits, as that integer.
std::optional<long long> wholeValue(double value)
{
    // 2^63 is the first double past the largest integer; -2^63 is the smallest one.
    constexpr double beyondInt64 = 9223372036854775808.0;
    // The range is tested before the cast, because converting a double outside it is undefined.
    // 12.0 gives 12; 12.5, NaN and the infinities give nothing.
    if (!std::isfinite(value) || value != std::trunc(value) || value < -beyondInt64 || value >= beyondInt64)
        return std::nullopt;
    return static_cast<long long>(value);
}

// The searched value as a whole number, if it is one.
std::optional<long long> searchedWhole(sqlite3_value* searched)
{
    // Goes by the type as it is and converts nothing: a searched text '12' is not a number here.
    switch (sqlite3_value_type(searched)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(searched);
    case SQLITE_FLOAT:
        return wholeValue(sqlite3_value_double(searched));
    default:
        return std::nullopt;
    }
}

void caseNumberIs(sqlite3_context* context, int, sqlite3_value** argv)
{
    // The engine holds calls to the two arguments registered below, so their count is not checked.
    // The answer is 1 or 0, also for NULL arguments.
    sqlite3_result_int(context, caseNumberMatches(argv[0], argv[1]) ? 1 : 0);
}

} // namespace

std::optional<long long> plainDigitsValue(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    unsigned long long value = 0;
    constexpr unsigned long long largestInt64 = 9223372036854775807ULL;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<unsigned long long>(c - '0');
        // Tested before multiplying, so the value cannot overflow. After 922337203685477580 a
        // digit 7 still fits, as the limit is that same number; for an 8 the limit is one less,
        // and the text is refused.
        if (value > (largestInt64 - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return static_cast<long long>(value);
}

bool caseNumberMatches(sqlite3_value* caseNumber, sqlite3_value* searched)
{
    const int searchedType = sqlite3_value_type(searched);
    if (searchedType != SQLITE_INTEGER && searchedType != SQLITE_FLOAT)
        return false;
    switch (sqlite3_value_type(caseNumber)) {
    case SQLITE_INTEGER: {
        const std::optional<long long> whole = searchedWhole(searched);
        // Compared as integers, since doubles would make 9007199254740993 equal to
        // 9007199254740992.
        return whole && *whole == sqlite3_value_int64(caseNumber);
    }
    case SQLITE_FLOAT: {
        const double value = sqlite3_value_double(caseNumber);
        // Two reals need not be whole: 12.5 finds 12.5.
        if (searchedType == SQLITE_FLOAT)
            return value == sqlite3_value_double(searched);
        const std::optional<long long> whole = wholeValue(value);
        return whole && *whole == sqlite3_value_int64(searched);
    }
    case SQLITE_TEXT: {
        const std::optional<long long> whole = searchedWhole(searched);
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(caseNumber));
        const std::optional<long long> written
            = plainDigitsValue({bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(caseNumber))});
        // '0012' is found by 12 and by 12.0, but '12a' and '-5' by no number.
        return whole && written && *whole == *written;
    }
    default:
        return false;
    }
}

bool registerCaseNumberMatch(sqlite3* db)
{
    // The answer depends on the arguments alone and has no side effects, which is what the last
    // two flags promise the engine.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(db, caseNumberFunction, 2, flags, nullptr, caseNumberIs, nullptr, nullptr,
                                      nullptr)
        == SQLITE_OK;
}

} // namespace lookup
