#pragma once
// Where things lie in the two versions of the file format, and the small
// helpers that put little-endian numbers into page bytes.

#include "tests/support/mdb/mdb_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nadbavka::mdb {

using Bytes = std::vector<std::uint8_t>;

struct JetLayout {
    Format format;
    std::size_t pageSize;        // 2 KiB or 4 KiB
    std::size_t rowCountOffset;  // a row page's row count; its row offsets follow
    std::size_t columnCountSize; // the column count that begins each row
    std::uint32_t maxPages;      // 1 GiB or 2 GiB of pages
    std::size_t usageMapSize;    // a table's in-row page bitmap, as Access sizes it
    std::size_t inlineMemoLimit; // longer memo values go to long-value pages

    bool jet3() const { return format == Format::Jet3; }
    // A text column's declared length in bytes for a length in characters.
    std::size_t textBytes(int characters) const { return jet3() ? characters : 2 * characters; }
};

const JetLayout& layoutOf(Format format);

// Column type codes of the table definition.
enum class TypeCode : std::uint8_t {
    Integer = 0x03,
    LongInteger = 0x04,
    Double = 0x07,
    Text = 0x0a,
    Ole = 0x0b,
    Memo = 0x0c,
};

inline void putU16(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void putU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    putU16(bytes, at, value & 0xffff);
    putU16(bytes, at + 2, value >> 16);
}

inline void appendU16(Bytes& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 2);
    putU16(bytes, bytes.size() - 2, value);
}

inline void appendU32(Bytes& bytes, std::uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    putU32(bytes, bytes.size() - 4, value);
}

// A row's address: its page in the upper three bytes, its number in the lowest.
inline std::uint32_t pageRow(std::uint32_t page, int row)
{
    return page << 8 | static_cast<std::uint32_t>(row);
}

} // namespace nadbavka::mdb
