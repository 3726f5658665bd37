#pragma once
// One row's bytes: the column count, the fixed-length values, the
// variable-length values, their offset table (JET3: one byte each, with a
// jump table for rows longer than 256 bytes), and the null mask.

#include "tests/support/mdb/table_layout.h"

#include <vector>

namespace nadbavka::mdb {

struct Field {
    bool null = true;
    Bytes bytes; // a fixed column's value in its full length, or a variable one's
};

Bytes encodeRow(const JetLayout& layout, const TableLayout& table, const std::vector<Field>& fields);

} // namespace nadbavka::mdb
