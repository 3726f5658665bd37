/*
 * Encodes an ascending list of page numbers as a usage map row. usageMapRow picks the form by the
 * span from first to last page, not by how many there are: a narrow span becomes a bitmap in the
 * row, a wider one a list of bitmap pages, allocated and written to the file before the row is
 * returned.
 */
#include "tests/support/mdb/usage_map.h"

namespace nadbavka::mdb {

namespace {

constexpr std::uint8_t inlineMapType = 0x00;
constexpr std::uint8_t pageListMapType = 0x01;
constexpr std::uint8_t bitmapPage = 0x05;
constexpr std::size_t inlineHeader = 5; // the type, then the first page's number

void setBit(Bytes& bytes, std::size_t at, std::size_t bit)
{
    bytes[at + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

Bytes inlineMap(const JetLayout& layout, const std::vector<std::uint32_t>& pages)
{
    Bytes row(layout.usageMapSize);
    row[0] = inlineMapType;
    const std::uint32_t first = pages.empty() ? 0 : pages.front();
    putU32(row, 1, first);
    for (const std::uint32_t page : pages)
        setBit(row, inlineHeader, page - first);
    return row;
}

// Every bitmap page up to the last is written, empty ones too: a reader
// that meets a missing one carries its position into the next.
Bytes pageListMap(const JetLayout& layout, const std::vector<std::uint32_t>& pages, PageFile& file)
{
    // The bits start after 4 bytes of header. A 4096-byte page has 4092 * 8 = 32736 bits, so page
    // 40000 is bit 7264 of bitmap 1.
    const std::size_t pagesPerBitmap = (layout.pageSize - 4) * 8;
    // back() needs a non-empty list; usageMapRow sends an empty one to inlineMap.
    const std::size_t bitmapCount = pages.back() / pagesPerBitmap + 1;
    Bytes row{pageListMapType};
    auto page = pages.begin();
    for (std::size_t k = 0; k < bitmapCount; ++k) {
        Bytes bitmap(layout.pageSize);
        bitmap[0] = bitmapPage;
        bitmap[1] = 0x01;
        for (; page != pages.end() && *page / pagesPerBitmap == k; ++page)
            setBit(bitmap, 4, *page % pagesPerBitmap);
        const std::uint32_t number = file.allocate();
        file.write(number, bitmap);
        appendU32(row, number);
    }
    return row;
}

} // namespace

Bytes usageMapRow(const JetLayout& layout, const std::vector<std::uint32_t>& pages, PageFile& file)
{
    // If usageMapSize is 69, 64 bytes give 512 bits: a last page 511 after the first fits, 512
    // after does not.
    const std::size_t inlinePages = (layout.usageMapSize - inlineHeader) * 8;
    if (pages.empty() || pages.back() - pages.front() < inlinePages)
        return inlineMap(layout, pages);
    return pageListMap(layout, pages, file);
}

Bytes emptyUsageMapRow(const JetLayout& layout)
{
    return inlineMap(layout, {});
}

} // namespace nadbavka::mdb
