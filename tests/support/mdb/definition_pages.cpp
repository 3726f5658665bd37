/*
 * Builds whole pages as byte buffers, with field offsets chosen by layout.jet3(). A table
 * definition grows from front to back: header and counts, one fixed-size entry for each column,
 * the names, then an end mark. Its length fields are filled in only once the final size is known,
 * and padding to the page size comes last. The database page is the other way round: it has its
 * full size from the start, and part of it is enciphered after its fields are set.
 */
#include "tests/support/mdb/definition_pages.h"

#include <array>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace nadbavka::mdb {

namespace {

constexpr std::uint8_t tableDefinition = 0x02;
constexpr std::uint8_t userTable = 0x4e;
constexpr std::uint8_t systemTable = 0x53;
constexpr std::uint16_t generalSortOrder = 0x409;
constexpr std::uint8_t fixedColumn = 0x01;
constexpr std::uint8_t nullableColumn = 0x02;
constexpr std::uint8_t compressedUnicode = 0x01;
constexpr std::uint16_t endOfLongValueColumns = 0xffff;

// RC4, which hides part of page 0 under a fixed key; applying it twice gives
// the bytes back.
void rc4(const std::array<std::uint8_t, 4>& key, std::uint8_t* data, std::size_t length)
{
    std::array<std::uint8_t, 256> state;
    std::iota(state.begin(), state.end(), 0);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < 256; ++i) {
        // The casts wrap both running indexes at 256, the size of state, so they cannot leave the
        // table.
        j = static_cast<std::uint8_t>(j + state[i] + key[i % key.size()]);
        std::swap(state[i], state[j]);
    }
    std::uint8_t i = 0;
    j = 0;
    for (std::size_t n = 0; n < length; ++n) {
        i = static_cast<std::uint8_t>(i + 1);
        j = static_cast<std::uint8_t>(j + state[i]);
        std::swap(state[i], state[j]);
        data[n] ^= state[static_cast<std::uint8_t>(state[i] + state[j])];
    }
}

bool isText(TypeCode type)
{
    return type == TypeCode::Text || type == TypeCode::Memo;
}

// Where the fields of a column's entry lie; JET3 names each text column's
// code page, JET4 marks text that may be compressed.
struct ColumnEntry {
    // Offsets count from the start of the entry, and size is its whole length. Zero in codePage or
    // compressed means the format has no such field; it cannot be a real offset, since byte 0
    // holds the column type.
    std::size_t size, number, sortOrder, codePage, flags, compressed, fixedOffset, length;
};
constexpr ColumnEntry jet3Column{18, 1, 7, 9, 13, 0, 14, 16};
constexpr ColumnEntry jet4Column{25, 5, 11, 0, 15, 16, 21, 23};

void appendColumn(const JetLayout& layout, const TextCodec& codec, Bytes& page, const ColumnLayout& column,
                  std::size_t number)
{
    const ColumnEntry& entry = layout.jet3() ? jet3Column : jet4Column;
    const std::size_t start = page.size();
    // The new bytes are zero, so fields not set below stay 0.
    page.resize(start + entry.size);
    page[start] = static_cast<std::uint8_t>(column.type);
    // The column's number, its slot among the variable columns, its number again.
    putU16(page, start + entry.number, static_cast<std::uint32_t>(number));
    // offset has two meanings: the slot among variable columns here, or the byte position of a
    // fixed column further down. The field that does not apply gets 0.
    putU16(page, start + entry.number + 2, column.fixed ? 0 : column.offset);
    putU16(page, start + entry.number + 4, static_cast<std::uint32_t>(number));
    if (isText(column.type)) {
        putU16(page, start + entry.sortOrder, generalSortOrder);
        if (entry.codePage)
            putU16(page, start + entry.codePage, static_cast<std::uint32_t>(codec.codePage()));
        if (entry.compressed)
            page[start + entry.compressed] = compressedUnicode;
    }
    page[start + entry.flags] = column.fixed ? fixedColumn | nullableColumn : nullableColumn;
    putU16(page, start + entry.fixedOffset, column.fixed ? column.offset : 0);
    putU16(page, start + entry.length, column.length);
}

} // namespace

Bytes databaseDefinitionPage(const JetLayout& layout, int codePage)
{
    Bytes page(layout.pageSize);
    page[1] = 0x01;
    const char signature[] = "Standard Jet DB";
    // sizeof counts the closing NUL, so 16 bytes fill offsets 4 to 19 and end just before the byte
    // at 0x14.
    std::memcpy(page.data() + 4, signature, sizeof signature);
    page[0x14] = layout.jet3() ? 0x00 : 0x01;
    // Inside the hidden part: the sort order, the code page, and a zero
    // database key (pages are not encrypted).
    if (layout.jet3())
        putU16(page, 0x3a, generalSortOrder);
    else
        putU16(page, 0x6e, generalSortOrder);
    putU16(page, 0x3c, static_cast<std::uint32_t>(codePage));
    // This has to come after the writes at 0x3a, 0x3c and 0x6e, which lie in the enciphered range;
    // a value written later would come out garbled when a reader deciphers the page.
    rc4({0xc7, 0xda, 0x39, 0x6b}, page.data() + 0x18, layout.jet3() ? 126 : 128);
    return page;
}

Bytes encodeName(const JetLayout& layout, const TextCodec& codec, const std::string& name)
{
    const EncodedText text = codec.encode(name, false);
    // The limit counts characters, but the length stored before the name counts encoded bytes, in
    // one byte for JET3 and two for JET4.
    if (text.characters == 0 || text.characters > 64)
        throw std::runtime_error("a name must have 1 to 64 characters: \"" + name + "\"");
    Bytes bytes;
    if (layout.jet3())
        bytes.push_back(static_cast<std::uint8_t>(text.bytes.size()));
    else
        appendU16(bytes, static_cast<std::uint32_t>(text.bytes.size()));
    bytes.insert(bytes.end(), text.bytes.begin(), text.bytes.end());
    return bytes;
}

Bytes tableDefinitionPage(const JetLayout& layout, const TextCodec& codec, const TableDefinition& definition)
{
    const TableLayout& table = definition.table;
    const auto columnCount = static_cast<std::uint32_t>(table.columns.size());
    const auto variableCount = static_cast<std::uint32_t>(table.variableCount);
    // The header, then the block that counts rows and columns and points at
    // the usage maps; no indexes.
    Bytes page{tableDefinition, 0x01, 0, 0, 0, 0, 0, 0};
    if (layout.jet3()) {
        page[2] = 'V';
        page[3] = 'C';
    }
    // JET4 has 4 more bytes before the row count and 16 more after it.
    const std::size_t rowCountAt = layout.jet3() ? 12 : 16;
    // JET3 gives 12 + 8 = 20 and JET4 gives 16 + 24 = 40, so the column entries appended below
    // begin at 43 or 63.
    const std::size_t tableTypeAt = rowCountAt + (layout.jet3() ? 8 : 24);
    page.resize(tableTypeAt + 23);
    putU32(page, rowCountAt, definition.rowCount);
    page[tableTypeAt] = table.system ? systemTable : userTable;
    putU16(page, tableTypeAt + 1, columnCount);
    putU16(page, tableTypeAt + 3, variableCount);
    putU16(page, tableTypeAt + 5, columnCount);
    putU32(page, tableTypeAt + 15, definition.usageMap);
    putU32(page, tableTypeAt + 19, definition.freeSpaceMap);
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        appendColumn(layout, codec, page, table.columns[i], i);
    // Names follow in a second pass, after the last entry, in the same order as the entries;
    // position alone ties a name to its column.
    for (const ColumnLayout& column : table.columns) {
        const Bytes name = encodeName(layout, codec, column.name);
        page.insert(page.end(), name.begin(), name.end());
    }
    appendU16(page, endOfLongValueColumns);
    // Checked before the free space is computed, as that unsigned subtraction would wrap on a page
    // that is too long.
    if (page.size() > layout.pageSize)
        throw std::runtime_error("the definition of table " + table.name + " does not fit one page");
    // The stored length leaves out the first 8 bytes: a definition of 300 bytes records 292. It
    // must be taken before the padding below, which would make it cover the whole page.
    putU32(page, 8, static_cast<std::uint32_t>(page.size() - 8));
    // JET4 keeps the unused byte count where JET3 has its two letters; 300 bytes used of 4096
    // would give 3796.
    if (!layout.jet3())
        putU16(page, 2, static_cast<std::uint32_t>(layout.pageSize - page.size()));
    page.resize(layout.pageSize);
    return page;
}

} // namespace nadbavka::mdb
