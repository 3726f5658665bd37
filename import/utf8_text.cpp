/*
 * Walks text one character at a time, with characterLength() as the single judge of what is
 * well-formed for both the check and the printing. It answers 0 for ASCII as well, so callers must
 * deal with bytes below 0x80 first.
 */
#include "import/utf8_text.h"

#include <cstdio>

namespace nadbavka::import {
namespace {

// The length of the UTF-8 character at `at`, 0 when the bytes there are none.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;
    // C0 and C1 are left out, as they could only begin overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // After E0 a lower second byte would be an overlong form; after ED a higher one would be a
        // surrogate (U+D800 to U+DFFF).
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        // The same for four bytes: F0 needs 90 or more to reach U+10000, F4 at most 8F to stay
        // within U+10FFFF.
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a character cut off at the end of the text gives 0 and nothing
    // past it is read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(at + k) < 0x80 || byte(at + k) > 0xBF)
            return 0;
    return length;
}

void appendEscaped(std::string& out, unsigned char c)
{
    switch (c) {
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        out += escaped;
    }
}

} // namespace

bool isUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = characterLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                appendEscaped(out, c);
            else
                out += static_cast<char>(c);
            ++at;
            continue;
        }
        const std::size_t length = characterLength(text, at);
        // C2 80 to C2 9F are the C1 controls: well-formed, but escaped byte by byte, so C2 9B
        // comes out as \xC2\x9B.
        const bool c1Control = c == 0xC2 && length == 2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
        // Of a malformed sequence only one byte is escaped, and reading resumes at the next: E2 82
        // 41 gives \xE2\x82A, keeping the letter.
        if (length == 0 || c1Control) {
            for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k)
                appendEscaped(out, static_cast<unsigned char>(text[at + k]));
            at += length == 0 ? 1 : length;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

} // namespace nadbavka::import
