#pragma once
// The page usage map of a table: which pages hold its rows. A small map is a
// bitmap in the row itself, from a first page on; a large one lists bitmap
// pages (type 0x05), each for a fixed run of page numbers from the file's start.

#include "tests/support/mdb/page_file.h"

#include <vector>

namespace nadbavka::mdb {

// pages: ascending. Bitmap pages that a large map needs are written at once.
Bytes usageMapRow(const JetLayout& layout, const std::vector<std::uint32_t>& pages, PageFile& file);

// The map of pages with room for more rows: none, since the file is complete.
Bytes emptyUsageMapRow(const JetLayout& layout);

} // namespace nadbavka::mdb
