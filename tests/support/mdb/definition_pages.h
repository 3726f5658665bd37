#pragma once
// The database definition page (page 0) and a table definition page.

#include "tests/support/mdb/jet_text.h"
#include "tests/support/mdb/table_layout.h"

namespace nadbavka::mdb {

Bytes databaseDefinitionPage(const JetLayout& layout, int codePage);

struct TableDefinition {
    const TableLayout& table;
    std::uint32_t rowCount = 0;
    std::uint32_t usageMap = 0; // page and row of the map of the table's pages
    std::uint32_t freeSpaceMap = 0;
};

// Throws where the definition does not fit one page.
Bytes tableDefinitionPage(const JetLayout& layout, const TextCodec& codec, const TableDefinition& definition);

// A table or column name as the file keeps it (the reader's limit is 64 characters).
Bytes encodeName(const JetLayout& layout, const TextCodec& codec, const std::string& name);

} // namespace nadbavka::mdb
