/*
 * Turns rows of text values into the pages of a database file, one table at a time. Beginning a
 * table reserves its definition page; each row is then encoded into the table's current row page,
 * which goes to the file once the next row no longer fits. The following table, or finish, closes
 * the open one and stores its usage maps and definition. Long memo values and usage maps of the
 * tables collect on two shared pages, replaced as they fill. finish must come last, because it
 * writes the catalog as one more table, then the shared pages, then page 0.
 */
#include "tests/support/mdb/file_builder.h"

#include "tests/support/mdb/definition_pages.h"
#include "tests/support/mdb/usage_map.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <stdexcept>

namespace nadbavka::mdb {

namespace {

constexpr std::uint32_t catalogPage = 2;
constexpr std::uint32_t firstMapPage = 1;
// The largest length that fits in 24 bits, 16777215 bytes. The length shares a word with the two
// flags below, so it must stay clear of the top bits.
constexpr std::size_t maxMemoBytes = (1u << 24) - 1;
// Access compresses memo text only up to this many characters.
constexpr std::size_t maxCompressedMemo = 1024;
constexpr std::uint32_t inlineMemo = 0x80000000;
// With neither this flag nor inlineMemo set, the address in the header leads to a chain of pieces.
constexpr std::uint32_t singleLongValue = 0x40000000;
constexpr std::size_t memoHeader = 12;
constexpr int tableObject = 1;
// The cast gives -2147483646 with the same bits. The value passes through addRow as text and is
// parsed as a signed 32-bit number, which would refuse 2147483650.
constexpr std::int32_t systemObjectFlags = static_cast<std::int32_t>(0x80000002);

// The result serves only for comparing names; tables and columns keep the spelling they were
// given. The lambda takes unsigned char because tolower is undefined for negative values other
// than EOF, and bytes of UTF-8 can be negative where char is signed.
std::string foldedName(std::string name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

// Counts the bytes that are not of the form 10xxxxxx, so a two-byte Cyrillic letter counts once.
// Malformed text is not noticed here.
std::size_t codePoints(const std::string& utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// The whole text must be one number in the range of Number: an empty text, " 12", "+5" and "12x"
// are refused, and so is 40000 for a 16-bit column.
template<typename Number> Number parseNumber(const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        throw std::runtime_error("not a number of this column's type: \"" + text + "\"");
    return value;
}

// Puts the lowest byte first and drops what lies above size: 0x0102 in two bytes is 02 01. size
// must not exceed 8, as a wider shift is undefined.
Bytes littleEndian(std::uint64_t value, std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// writeCatalog gives its values in this order, so the two must change together. LvProp can only be
// NULL, since encodeField refuses a value for an Ole column.
std::vector<ColumnSpec> catalogColumns()
{
    return {{"Id", TypeCode::LongInteger, 0},
            {"Name", TypeCode::Text, 255},
            {"Type", TypeCode::Integer, 0},
            {"Flags", TypeCode::LongInteger, 0},
            {"LvProp", TypeCode::Ole, 0}};
}

} // namespace

// The first three pages are only reserved here, and their contents follow once they are known.
// layout_ has to stay the first member, because the file and both row pages are built from it and
// members are initialised in order of declaration.
FileBuilder::FileBuilder(const std::string& path, Format format, const std::string& jet3Charset,
                         std::optional<int> declaredCodePage)
    : layout_(layoutOf(format)), codec_(format, jet3Charset, declaredCodePage), file_(path, layout_),
      mapPageNumber_(firstMapPage), mapPage_(layout_, 0), longValuePage_(layout_, RowPage::longValueOwner)
{
    // Page 0 is the database definition, page 1 the first page of usage
    // maps, page 2 the catalog's definition.
    for (int page = 0; page <= static_cast<int>(catalogPage); ++page)
        file_.allocate();
}

// Closes the table before it, even when the new one is then refused. Names are compared folded, so
// "Cards" and "cards" clash; the catalog's own name is refused because writeCatalog adds that
// table itself.
void FileBuilder::beginTable(const std::string& name, const std::vector<ColumnSpec>& columns)
{
    if (finished_)
        throw std::logic_error("the file is finished");
    endTable();
    if (!tableNames_.insert(foldedName(name)).second || foldedName(name) == "msysobjects")
        throw std::runtime_error("table " + name + " is there already");
    std::set<std::string> columnNames;
    for (const ColumnSpec& column : columns)
        if (!columnNames.insert(foldedName(column.name)).second)
            throw std::runtime_error("table " + name + " has two columns named " + column.name);
    // The result is not used. Anything thrown here comes before a page is reserved or the catalog
    // gains an entry.
    encodeName(layout_, codec_, name);
    const TableLayout layout = layoutTable(layout_, name, columns, false);
    // Reserved before any data page because each row page is made with this number, but written
    // only by endTable, when the row count and the usage maps are known.
    const std::uint32_t definitionPage = file_.allocate();
    catalog_.push_back({name, definitionPage});
    openTable(layout, definitionPage);
}

void FileBuilder::openTable(const TableLayout& layout, std::uint32_t definitionPage)
{
    table_.emplace(OpenTable{layout, definitionPage, RowPage(layout_, definitionPage), {}, 0});
}

// Memo values take two steps: they are encoded in the loop, then placed by placeMemos, since
// whether one stays in the row depends on the size of the whole row. writeCatalog also adds its
// rows through here, which is why finish sets finished_ only at its end.
void FileBuilder::addRow(const std::vector<Value>& row)
{
    if (!table_ || finished_)
        throw std::logic_error("a row needs a table begun before it");
    const TableLayout& layout = table_->layout;
    const std::string where = "table " + layout.name + ", row " + std::to_string(table_->rowCount + 1);
    if (row.size() != layout.columns.size())
        throw std::runtime_error(where + ": " + std::to_string(row.size()) + " values for "
                                 + std::to_string(layout.columns.size()) + " columns");
    std::vector<Field> fields;
    std::vector<std::optional<EncodedText>> memos(row.size());
    for (std::size_t i = 0; i < row.size(); ++i) {
        try {
            if (layout.columns[i].type == TypeCode::Memo && row[i]) {
                memos[i] = codec_.encode(*row[i], codePoints(*row[i]) <= maxCompressedMemo);
                if (memos[i]->bytes.size() > maxMemoBytes)
                    throw std::runtime_error("a memo value over 16 MiB");
                // A placeholder that is not NULL; placeMemos fills in its bytes.
                fields.push_back({false, {}});
            } else {
                fields.push_back(encodeField(layout.columns[i], row[i]));
            }
        } catch (const std::runtime_error& error) {
            throw std::runtime_error(where + ", column " + layout.columns[i].name + ": " + error.what());
        }
    }
    placeMemos(memos, fields);
    const Bytes bytes = encodeRow(layout_, layout, fields);
    // Still possible after placeMemos, when the other columns alone are too long for a page.
    if (bytes.size() > RowPage::capacity(layout_))
        throw std::runtime_error(where + ": the row is longer than a page holds");
    // A full page gets its number only when it is written, so long-value pages allocated meanwhile
    // come before it. The check above ensures that the row is no longer than an empty page holds.
    if (!table_->page.fits(bytes.size())) {
        const std::uint32_t number = file_.allocate();
        file_.write(number, table_->page.bytes());
        table_->pages.push_back(number);
        table_->page = RowPage(layout_, table_->definitionPage);
    }
    table_->page.add(bytes);
    ++table_->rowCount;
}

Field FileBuilder::encodeField(const ColumnLayout& column, const Value& value)
{
    // NULL returns before the switch, so a NULL memo or long binary value never meets the cases
    // that throw.
    if (!value)
        return {};
    switch (column.type) {
    case TypeCode::LongInteger:
        return {false, littleEndian(static_cast<std::uint32_t>(parseNumber<std::int32_t>(*value)), 4)};
    case TypeCode::Integer:
        return {false, littleEndian(static_cast<std::uint16_t>(parseNumber<std::int16_t>(*value)), 2)};
    case TypeCode::Double:
        return {false, littleEndian(std::bit_cast<std::uint64_t>(parseNumber<double>(*value)), 8)};
    case TypeCode::Text: {
        EncodedText text = codec_.encode(*value, true);
        // The limit is in characters, not stored bytes: six Latin letters fit a JET4 column of 6,
        // though they take 8 bytes compressed.
        if (text.characters > static_cast<std::size_t>(column.textSize))
            throw std::runtime_error("longer than the column's " + std::to_string(column.textSize) + " characters");
        return {false, std::move(text.bytes)};
    }
    case TypeCode::Memo:
        throw std::logic_error("memo values are placed with their row");
    case TypeCode::Ole:
        throw std::runtime_error("only NULL is written in a long binary column");
    }
    throw std::logic_error("unknown column type");
}

// Short memo values stay in the row, as long as the row then fits a page:
// where it would not, the longest of them leave it first.
void FileBuilder::placeMemos(const std::vector<std::optional<EncodedText>>& memos, std::vector<Field>& fields)
{
    std::vector<bool> inRow(memos.size());
    for (std::size_t i = 0; i < memos.size(); ++i)
        inRow[i] = memos[i] && memos[i]->bytes.size() <= layout_.inlineMemoLimit;
    // Fills in the memo fields and measures the row with store off, so the loop can try several
    // placements without writing long values. The addresses are still zero, but the header has its
    // final size.
    const auto rowSize = [&] {
        for (std::size_t i = 0; i < memos.size(); ++i)
            if (memos[i])
                fields[i].bytes = encodeMemo(*memos[i], inRow[i], false);
        return encodeRow(layout_, table_->layout, fields).size();
    };
    // Each pass moves one memo out and so shortens the row by that memo's text. Of memos with 900,
    // 1000 and 1000 bytes the second leaves first, as the strict comparison keeps the earlier of
    // equals. Empty memos are passed over, since they take no bytes.
    while (rowSize() > RowPage::capacity(layout_)) {
        std::optional<std::size_t> longest;
        for (std::size_t i = 0; i < memos.size(); ++i)
            if (inRow[i] && !memos[i]->bytes.empty()
                && (!longest || memos[i]->bytes.size() > memos[*longest]->bytes.size()))
                longest = i;
        if (!longest)
            break;
        inRow[*longest] = false;
    }
    // The only pass that stores, run once the placement is settled; storing during the trials
    // would put the same text in the file repeatedly.
    for (std::size_t i = 0; i < memos.size(); ++i)
        if (memos[i])
            fields[i].bytes = encodeMemo(*memos[i], inRow[i], true);
}

// A memo value: a 12-byte header with its length and where it lies, then
// the text itself when it stays in the row. Else it goes to a long-value
// page whole, or as a chain of pieces, each beginning with the address of
// the next (only once store is set).
Bytes FileBuilder::encodeMemo(const EncodedText& text, bool inRow, bool store)
{
    const std::size_t length = text.bytes.size();
    // An empty memo has no header at all. It differs from NULL by the field's flag, which addRow
    // has set.
    if (length == 0)
        return {};
    Bytes header(memoHeader);
    if (inRow) {
        // Five bytes of text give the word 0x80000005 and a field of 17 bytes.
        putU32(header, 0, static_cast<std::uint32_t>(length) | inlineMemo);
        header.insert(header.end(), text.bytes.begin(), text.bytes.end());
        return header;
    }
    const std::size_t capacity = RowPage::capacity(layout_);
    if (length <= capacity) {
        putU32(header, 0, static_cast<std::uint32_t>(length) | singleLongValue);
        putU32(header, 4, store ? storeLongValue(text.bytes) : 0);
        return header;
    }
    putU32(header, 0, static_cast<std::uint32_t>(length));
    if (!store)
        return header;
    const std::size_t piece = capacity - 4;
    std::uint32_t next = 0;
    // Works from the last piece back to the first, because a piece needs the address of its
    // successor; 0 ends the chain. With pieces of 2000 bytes, a length of 5000 is stored as 4000
    // to 5000, 2000 to 4000, then 0 to 2000. The -1 keeps an end that lies on a boundary from
    // giving an empty piece and an endless loop.
    for (std::size_t end = length; end > 0;) {
        const std::size_t begin = (end - 1) / piece * piece;
        Bytes row(4);
        putU32(row, 0, next);
        row.insert(row.end(), text.bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                   text.bytes.begin() + static_cast<std::ptrdiff_t>(end));
        next = storeLongValue(row);
        end = begin;
    }
    putU32(header, 4, next);
    return header;
}

// The first long-value page is allocated on first use, so a file without long memos has none. A
// full page is written before it is replaced, and finish writes the last one.
std::uint32_t FileBuilder::storeLongValue(const Bytes& row)
{
    if (!longValuePageNumber_ || !longValuePage_.fits(row.size())) {
        if (longValuePageNumber_)
            file_.write(*longValuePageNumber_, longValuePage_.bytes());
        longValuePageNumber_ = file_.allocate();
        longValuePage_ = RowPage(layout_, RowPage::longValueOwner);
    }
    return pageRow(*longValuePageNumber_, longValuePage_.add(row));
}

// Works like storeLongValue, but its first page was reserved by the constructor, so there is
// always a current page.
std::uint32_t FileBuilder::storeMapRow(const Bytes& row)
{
    if (!mapPage_.fits(row.size())) {
        file_.write(mapPageNumber_, mapPage_.bytes());
        mapPageNumber_ = file_.allocate();
        mapPage_ = RowPage(layout_, 0);
    }
    return pageRow(mapPageNumber_, mapPage_.add(row));
}

// Does nothing when no table is open, so callers need not check. The last data page must join
// pages before the usage map is made from that list, and the definition comes last because it
// holds the addresses of both maps.
void FileBuilder::endTable()
{
    if (!table_)
        return;
    if (table_->page.rowCount() > 0) {
        const std::uint32_t number = file_.allocate();
        file_.write(number, table_->page.bytes());
        table_->pages.push_back(number);
    }
    const std::uint32_t usageMap = storeMapRow(usageMapRow(layout_, table_->pages, file_));
    const std::uint32_t freeSpaceMap = storeMapRow(emptyUsageMapRow(layout_));
    file_.write(table_->definitionPage,
                tableDefinitionPage(layout_, codec_, {table_->layout, table_->rowCount, usageMap, freeSpaceMap}));
    table_.reset();
}

// The catalog lists itself first, as a system table, then each table.
void FileBuilder::writeCatalog()
{
    // Goes past beginTable, which would refuse this name and list the table in catalog_. The table
    // before it must be closed already, as openTable replaces whatever is open.
    openTable(layoutTable(layout_, "MSysObjects", catalogColumns(), true), catalogPage);
    addRow({std::to_string(catalogPage), "MSysObjects", std::to_string(tableObject), std::to_string(systemObjectFlags),
            std::nullopt});
    for (const CatalogEntry& entry : catalog_)
        addRow({std::to_string(entry.definitionPage), entry.name, std::to_string(tableObject), "0", std::nullopt});
    endTable();
}

void FileBuilder::finish()
{
    if (finished_)
        throw std::logic_error("the file is finished");
    // The order matters: closing the last table and writing the catalog both add usage maps, so
    // the shared pages can be written only after them.
    endTable();
    writeCatalog();
    if (longValuePageNumber_)
        file_.write(*longValuePageNumber_, longValuePage_.bytes());
    file_.write(mapPageNumber_, mapPage_.bytes());
    file_.write(0, databaseDefinitionPage(layout_, codec_.codePage()));
    file_.close();
    finished_ = true;
}

} // namespace nadbavka::mdb
