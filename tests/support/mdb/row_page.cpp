/*
 * Fills a page from its end downwards: add() lowers top_ by the row's length, copies the row there
 * and notes the start. bytes() writes the header into a copy, so the page can take more rows
 * afterwards. Ask fits() first, since add() throws when there is no room.
 */
#include "tests/support/mdb/row_page.h"

#include <algorithm>
#include <stdexcept>

namespace nadbavka::mdb {

namespace {

// A row's number is one byte wherever another page points at it.
constexpr std::size_t maxRows = 255;

} // namespace

RowPage::RowPage(const JetLayout& layout, std::uint32_t owner)
    : layout_(&layout), owner_(owner), page_(layout.pageSize), top_(layout.pageSize)
{
}

std::size_t RowPage::capacity(const JetLayout& layout)
{
    // The 4 bytes are the row count and the one row's start entry, so this agrees with fits() on
    // an empty page.
    return layout.pageSize - layout.rowCountOffset - 4;
}

std::size_t RowPage::freeSpace() const
{
    return top_ - (layout_->rowCountOffset + 2 + 2 * starts_.size());
}

bool RowPage::fits(std::size_t rowSize) const
{
    return starts_.size() < maxRows && rowSize + 2 <= freeSpace();
}

int RowPage::add(std::span<const std::uint8_t> row)
{
    if (!fits(row.size()))
        throw std::logic_error("a row was added to a page without room for it");
    top_ -= row.size();
    std::copy(row.begin(), row.end(), page_.begin() + static_cast<std::ptrdiff_t>(top_));
    starts_.push_back(static_cast<std::uint16_t>(top_));
    return rowCount() - 1;
}

Bytes RowPage::bytes() const
{
    Bytes page = page_;
    page[0] = dataPageType;
    page[1] = 0x01;
    putU16(page, 2, static_cast<std::uint32_t>(freeSpace()));
    putU32(page, 4, owner_);
    putU16(page, layout_->rowCountOffset, static_cast<std::uint32_t>(starts_.size()));
    for (std::size_t i = 0; i < starts_.size(); ++i)
        putU16(page, layout_->rowCountOffset + 2 + 2 * i, starts_[i]);
    return page;
}

} // namespace nadbavka::mdb
