#pragma once
// Text as the file keeps it: JET3 in a single code page, JET4 in UCS-2,
// either plain or in the compressed form (a 0xFF 0xFE mark, then one byte for
// each character whose upper byte is zero, with a zero byte switching
// between one-byte and two-byte characters).

#include "tests/support/mdb/jet_layout.h"

#include <optional>
#include <string>
#include <string_view>

namespace nadbavka::mdb {

struct EncodedText {
    Bytes bytes;
    std::size_t characters = 0; // what a text column's length limits
};

class TextCodec {
public:
    // declaredCodePage: what the file says its code page is, when not the charset's.
    TextCodec(Format format, const std::string& jet3Charset, std::optional<int> declaredCodePage);
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    // compressible: JET4 may store the compressed form where it is shorter.
    EncodedText encode(std::string_view utf8, bool compressible) const;
    // The Windows code page number that the file names for its JET3 text:
    // the charset's, or 0 when it has none.
    int codePage() const { return codePage_; }

private:
    EncodedText encodeUcs2(std::string_view utf8, bool compressible) const;
    EncodedText encodeCodePage(std::string_view utf8) const;

    Format format_;
    std::string charset_;
    int codePage_ = 0;
    void* iconv_ = nullptr;
};

} // namespace nadbavka::mdb
