#pragma once
// A page of rows: data rows, long values or usage maps. Rows are stacked from
// the end of the page towards its header, and the header lists where each
// one begins; a row ends where the one before it begins.

#include "tests/support/mdb/jet_layout.h"

#include <cstdint>
#include <span>

namespace nadbavka::mdb {

class RowPage {
public:
    static constexpr std::uint8_t dataPageType = 0x01;
    static constexpr std::uint32_t longValueOwner = 0x4c41564c; // "LVAL"

    RowPage(const JetLayout& layout, std::uint32_t owner);

    // The longest row that an empty page takes.
    static std::size_t capacity(const JetLayout& layout);

    bool fits(std::size_t rowSize) const;
    int add(std::span<const std::uint8_t> row); // the row's number on the page
    int rowCount() const { return static_cast<int>(starts_.size()); }
    Bytes bytes() const;

private:
    std::size_t freeSpace() const;

    const JetLayout* layout_;
    std::uint32_t owner_;
    Bytes page_;
    std::vector<std::uint16_t> starts_;
    std::size_t top_;
};

} // namespace nadbavka::mdb
