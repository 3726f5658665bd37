/*
 * Builds one card's line of COPY text at the end of a buffer that the caller owns and may fill
 * with many cards. Text fields pass through appendField, which settles null, to appendText, which
 * walks them sequence by sequence, escaping what COPY reads as syntax. The counts of replaced
 * bytes add up on the way back. The order of the fields must agree with the column list of the
 * COPY statement.
 */
#include "postgres/copy_line.h"

#include <string_view>

namespace nadbavka::pgcards {
namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at text[pos], or 0.
std::size_t sequenceLength(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // Zero is left out of the range, so a NUL falls through to the final else and is replaced like
    // a malformed byte.
    if (lead >= 0x01 && lead <= 0x7F)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is never read past
    // it.
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF)
            return 0;
    return length;
}

std::size_t appendText(std::string_view text, std::string& out)
{
    std::size_t replaced = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = sequenceLength(text, pos);
        if (length == 0) {
            out += replacementCharacter;
            ++replaced;
            // One byte only, as the next may start a good sequence: E2 82 41 gives two
            // replacements and then "A".
            ++pos;
            continue;
        }
        switch (text[pos]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
    return replaced;
}

std::size_t appendField(const std::optional<std::string>& text, std::string& out)
{
    if (!text) {
        // Unescaped, this is COPY's null. A text that really holds \N leaves appendText as \\N, so
        // the two stay apart.
        out += "\\N";
        return 0;
    }
    return appendText(*text, out);
}

} // namespace

std::size_t appendCopyLine(const cards::Card& card, std::string& out)
{
    out += card.delo ? std::to_string(*card.delo) : std::string("\\N");
    std::size_t replaced = 0;
    for (const std::optional<std::string>* field : {&card.nampns, &card.adres, &card.pstind}) {
        out += '\t';
        replaced += appendField(*field, out);
    }
    out += '\n';
    return replaced;
}

} // namespace nadbavka::pgcards
