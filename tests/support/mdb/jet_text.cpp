/*
 * Turns UTF-8 text into the bytes a file stores. JET4 text is decoded strictly into 16-bit units
 * and then written compressed or plain; JET3 text goes through one iconv handle, which the codec
 * opens when constructed and closes when destroyed. Text that either path refuses ends in a
 * runtime_error. Although encode is const, JET3 calls share the handle's conversion state, so one
 * codec must not serve two threads at once.
 */
#include "tests/support/mdb/jet_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <iconv.h>
#include <optional>
#include <stdexcept>

namespace nadbavka::mdb {

namespace {

// The next code point of strict UTF-8 (no overlong forms, no surrogates),
// or nullopt where the bytes are not UTF-8.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xc2 && lead < 0xe0) {
        length = 2;
        value = lead & 0x1f;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3;
        value = lead & 0x0f;
    } else if (lead >= 0xf0 && lead < 0xf5) {
        length = 4;
        value = lead & 0x07;
    } else {
        // Continuation bytes end up here, as do 0xc0 and 0xc1, which could only begin overlong
        // forms, and bytes from 0xf5 up, which would lead past U+10FFFF.
        return std::nullopt;
    }
    if (at + static_cast<std::size_t>(length) > text.size())
        return std::nullopt;
    // Each further byte adds six bits: d0 96 gives 0x10, then 0x10 << 6 | 0x16 = 0x416, the letter
    // Ж.
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        value = value << 6 | (next & 0x3f);
    }
    // Indexed by length. The bytes e0 80 80 decode to 0, which is below 0x800 and so an overlong
    // form.
    static constexpr char32_t smallestValue[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallestValue[length] || value > 0x10ffff || (value >= 0xd800 && value < 0xe000))
        return std::nullopt;
    // Moves only on success, and by at least one byte, which the callers' loops rely on to end.
    at += static_cast<std::size_t>(length);
    return value;
}

std::u16string toUcs2(std::string_view utf8)
{
    std::u16string units;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> code = nextCodePoint(utf8, at);
        if (!code)
            throw std::runtime_error("not UTF-8 text: " + std::string(utf8));
        // No surrogate pairs are made, so one unit is one character and the number of units can
        // serve as the length in characters.
        if (*code > 0xffff)
            throw std::runtime_error("a character outside UCS-2 cannot be stored: " + std::string(utf8));
        if (*code == 0)
            throw std::runtime_error("a NUL character cannot be stored in text");
        units.push_back(static_cast<char16_t>(*code));
    }
    return units;
}

// The compressed form, or nullopt where a character's lower byte is zero
// (a reader would take it for a switch).
std::optional<Bytes> compressUcs2(const std::u16string& units)
{
    // Reading begins in one-byte mode after the mark, and a zero is added only where the width
    // changes. "AЖB" becomes ff fe 41 00 16 04 00 42.
    Bytes bytes{0xff, 0xfe};
    bool oneByte = true;
    for (const char16_t unit : units) {
        const auto low = static_cast<std::uint8_t>(unit & 0xff);
        const auto high = static_cast<std::uint8_t>(unit >> 8);
        if (low == 0)
            return std::nullopt;
        if ((high == 0) != oneByte) {
            bytes.push_back(0);
            oneByte = !oneByte;
        }
        bytes.push_back(low);
        if (!oneByte)
            bytes.push_back(high);
    }
    return bytes;
}

// "CP1251", "windows-1251", "IBM866", "KOI8-R": the number a JET3 file's
// header gives for its code page.
int codePageNumber(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    if (name == "KOI8-R")
        return 20866;
    if (name == "KOI8-U")
        return 21866;
    for (const std::string_view prefix : {"WINDOWS-", "CP", "IBM"}) {
        if (name.starts_with(prefix)) {
            int number = 0;
            const char* begin = name.data() + prefix.size();
            const char* end = name.data() + name.size();
            // The digits must reach the end of the name, so "CP1251X" is not taken for 1251.
            const auto [stop, error] = std::from_chars(begin, end, number);
            if (error == std::errc() && stop == end)
                return number;
        }
    }
    if (name.starts_with("ISO-8859-")) {
        int part = 0;
        const auto [stop, error] = std::from_chars(name.data() + 9, name.data() + name.size(), part);
        // ISO-8859-5 gives 28595.
        if (error == std::errc() && stop == name.data() + name.size())
            return 28590 + part;
    }
    // iconv may still know such a name; the text is then converted as usual and only the number is
    // 0.
    return 0;
}

} // namespace

TextCodec::TextCodec(Format format, const std::string& jet3Charset, std::optional<int> declaredCodePage)
    : format_(format), charset_(jet3Charset)
{
    // JET4 needs no conversion handle: the charset is not looked at, iconv_ stays null and the
    // code page stays 0.
    if (format_ != Format::Jet3)
        return;
    const iconv_t handle = iconv_open(jet3Charset.c_str(), "UTF-8");
    // iconv_open reports failure as -1 cast to its handle type, not as null.
    if (handle == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("unknown character set: " + jet3Charset);
    iconv_ = handle;
    // A declared number changes only what codePage returns; the text is still converted to
    // jet3Charset.
    codePage_ = declaredCodePage.value_or(codePageNumber(jet3Charset));
}

TextCodec::~TextCodec()
{
    if (iconv_)
        iconv_close(static_cast<iconv_t>(iconv_));
}

EncodedText TextCodec::encode(std::string_view utf8, bool compressible) const
{
    return format_ == Format::Jet3 ? encodeCodePage(utf8) : encodeUcs2(utf8, compressible);
}

EncodedText TextCodec::encodeUcs2(std::string_view utf8, bool compressible) const
{
    const std::u16string units = toUcs2(utf8);
    EncodedText text;
    text.characters = units.size();
    if (units.empty())
        return text;
    // Plain text that begins with U+FEFF would read as the compression mark.
    const bool mustCompress = units.front() == 0xfeff;
    if (compressible || mustCompress) {
        std::optional<Bytes> compressed = compressUcs2(units);
        // The mark costs two bytes, so short text may gain nothing: four Latin letters take 6
        // bytes instead of 8, but two take 4 either way and stay plain.
        if (compressed && (mustCompress || compressed->size() < 2 * units.size())) {
            text.bytes = std::move(*compressed);
            return text;
        }
        if (mustCompress)
            throw std::runtime_error("text that begins with U+FEFF cannot be stored with these characters");
    }
    text.bytes.reserve(2 * units.size());
    for (const char16_t unit : units) {
        text.bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
        text.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return text;
}

EncodedText TextCodec::encodeCodePage(std::string_view utf8) const
{
    if (utf8.find('\0') != std::string_view::npos)
        throw std::runtime_error("a NUL character cannot be stored in text");
    EncodedText text;
    if (utf8.empty())
        return text;
    // Room for four output bytes for each input byte; the unused rest is cut off after the
    // conversion.
    text.bytes.resize(utf8.size() * 4);
    const auto handle = static_cast<iconv_t>(iconv_);
    // Returns the handle to its initial state, as an earlier text may have failed halfway.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* out = reinterpret_cast<char*>(text.bytes.data());
    std::size_t outLeft = text.bytes.size();
    // The second call, without input, writes whatever closing sequence a charset with shift states
    // needs.
    if (iconv(handle, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)
        || iconv(handle, nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        // Decodes the text again only to choose the message: malformed UTF-8, or a character that
        // the charset cannot take.
        for (std::size_t at = 0; at < utf8.size();)
            if (!nextCodePoint(utf8, at))
                throw std::runtime_error("not UTF-8 text: " + std::string(utf8));
        throw std::runtime_error("text cannot be written in " + charset_ + ": " + std::string(utf8));
    }
    text.bytes.resize(text.bytes.size() - outLeft);
    // For JET3 a column's length counts bytes, even where a charset uses several for one
    // character.
    text.characters = text.bytes.size();
    return text;
}

} // namespace nadbavka::mdb
