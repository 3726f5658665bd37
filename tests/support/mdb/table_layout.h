#pragma once
// Where each column of a table lies in a row: fixed-length columns at fixed
// offsets first, then the variable-length ones, each with its slot in the
// row's offset table.

#include "tests/support/mdb/jet_layout.h"

#include <string>
#include <vector>

namespace nadbavka::mdb {

struct ColumnLayout {
    std::string name;
    TypeCode type;
    int textSize = 0; // characters, for text columns
    bool fixed = false;
    std::uint16_t offset = 0; // fixed columns: after the column count; others: the slot
    std::uint16_t length = 0; // the declared length in bytes (0 for long values)
};

struct TableLayout {
    std::string name;
    std::vector<ColumnLayout> columns;
    std::size_t fixedSize = 0;
    std::size_t variableCount = 0;
    bool system = false;
};

struct ColumnSpec {
    std::string name;
    TypeCode type;
    int textSize = 0;
};

TableLayout layoutTable(const JetLayout& layout, const std::string& name, const std::vector<ColumnSpec>& columns,
                        bool system);

std::vector<ColumnSpec> columnSpecs(const std::vector<Column>& columns);

} // namespace nadbavka::mdb
