/*
 * Turns a row's raw texts into a card and keeps a tally of the values that do not fit. take()
 * checks the case number, the name and the address independently, so one row can fall under up to
 * three kinds, and note() records each finding. A misfit does not throw: callers learn of a
 * refusal by asking refused(), and report() prints what note() has gathered.
 */
#include "cards/card_rule.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace nadbavka::cards {
namespace {

// Bounds the memory and the report for a file with a great many misfits; the rows are still
// counted in full.
constexpr std::size_t examplesListed = 10;
constexpr long long largestSearched = 99999; // the search takes up to five digits

struct Kind {
    bool refused;
    const char* says;
};

// The entries follow the order of CardRule::Misfit, because report() looks them up by number. One
// left out would still compile and leave a null text at the end.
constexpr std::array<Kind, CardRule::MisfitCount> misfitKinds = {{
    {true,
     "refused: the case number (delo) is not a whole number from -2147483648 to 2147483647, and making "
     "one of it could give another pensioner's number"},
    {false, "kept without a case number (delo): found by name only, and no letter can be printed for them"},
    {false, "kept with the case number 0: the program lists them in every search by name"},
    {false, "kept with a case number below 1 or of more than five digits: found by name only"},
    {false, "kept without a name (nampns): found by case number only, and no letter can be printed for them"},
    {false, "kept without an address (adres): no letter can be addressed to them"},
}};

bool missing(const std::optional<std::string>& value)
{
    return !value || value->empty();
}

// A value as the report shows it: in quotes, control characters escaped,
// long ones cut (never inside a character).
std::string shown(const std::optional<std::string>& value)
{
    if (!value)
        return "NULL";
    constexpr std::size_t longestValue = 60;
    std::string out = "\"";
    std::size_t bytes = 0;
    for (const char c : *value) {
        // Plain char may be signed, and the bytes of a Cyrillic letter would then be negative and
        // pass for control characters below.
        const auto u = static_cast<unsigned char>(c);
        // Bytes of the form 10xxxxxx continue a character and are let through past the limit. With
        // one ASCII letter and then two-byte letters, the character begun at byte 60 is finished
        // and the cut falls after byte 61.
        if (bytes >= longestValue && (u & 0xC0) != 0x80)
            return out + "\"...";
        ++bytes;
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else
            out += c;
    }
    return out + "\"";
}

} // namespace

std::optional<long long> wholeCaseNumber(std::string_view text)
{
    // Only zeros may follow the point: "12.00" gives 12, while "12.5", "12." and "1.0e+20" give
    // nothing.
    if (const std::size_t point = text.find('.'); point != std::string_view::npos) {
        const std::string_view fraction = text.substr(point + 1);
        if (fraction.empty() || fraction.find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        text = text.substr(0, point);
    }
    // Checked by hand because from_chars stops quietly at the first character it cannot use and
    // would read "12a" as 12. A plus sign, a space or a lone minus is turned away here too.
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // The type int sets the range: for 2147483648 from_chars reports an error instead of wrapping
    // round.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

Card CardRule::take(CardFields& fields, const RowPlace& place)
{
    // Compared with the total at the end, so a row with neither name nor address adds two misfits
    // but counts once in rowsReported_.
    const long long before = misfits_;
    std::optional<long long> delo;
    if (!fields[Delo]) {
        note(NoCaseNumber, fields, place);
    } else if ((delo = wholeCaseNumber(*fields[Delo]))) {
        // The condition above asks whether there is a value, not whether it is nonzero, so a case
        // number of 0 does arrive here.
        if (*delo == 0)
            note(CaseNumberZero, fields, place);
        else if (*delo < 0 || *delo > largestSearched)
            note(OutOfReach, fields, place);
    } else {
        note(NotWhole, fields, place);
    }
    if (missing(fields[Nampns]))
        note(NoName, fields, place);
    if (missing(fields[Adres]))
        note(NoAddress, fields, place);
    if (misfits_ != before)
        ++rowsReported_;
    // The moves come last because note() quotes the fields in its examples. For a refused or
    // absent case number delo is empty by now.
    return {delo, std::move(fields[Nampns]), std::move(fields[Adres]), std::move(fields[Pstind])};
}

void CardRule::note(Misfit misfit, const CardFields& fields, const RowPlace& place)
{
    Seen& seen = seen_[misfit];
    ++seen.rows;
    ++misfits_;
    if (seen.examples.size() < examplesListed)
        seen.examples.push_back(place.position() + ": delo " + shown(fields[Delo]) + ", nampns "
                                + shown(fields[Nampns]));
}

void CardRule::report(std::ostream& out, std::string_view prefix) const
{
    // Kinds come out in enum order, refusals first. With 12 rows of one kind, ten are listed and
    // the last line says "and 2 more".
    for (std::size_t kind = 0; kind < MisfitCount; ++kind) {
        const Seen& seen = seen_[kind];
        if (seen.rows == 0)
            continue;
        out << prefix << seen.rows << (seen.rows == 1 ? " row " : " rows ") << misfitKinds[kind].says << ":\n";
        for (const std::string& example : seen.examples)
            out << "  " << example << '\n';
        if (seen.rows > static_cast<long long>(seen.examples.size()))
            out << "  and " << seen.rows - static_cast<long long>(seen.examples.size()) << " more\n";
    }
}

} // namespace nadbavka::cards
