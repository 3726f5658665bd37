#pragma once
// Builds the file page by page: a definition page and data pages for each
// table, long-value pages for long memos, the pages that hold the usage
// maps, and at the end the catalog (the system table MSysObjects on page 2)
// and the database definition page.

#include "tests/support/mdb/jet_text.h"
#include "tests/support/mdb/page_file.h"
#include "tests/support/mdb/row_encoding.h"
#include "tests/support/mdb/row_page.h"

#include <optional>
#include <set>

namespace nadbavka::mdb {

class FileBuilder {
public:
    FileBuilder(const std::string& path, Format format, const std::string& jet3Charset,
                std::optional<int> declaredCodePage);

    void beginTable(const std::string& name, const std::vector<ColumnSpec>& columns);
    void addRow(const std::vector<Value>& row);
    void finish();

private:
    struct OpenTable {
        TableLayout layout;
        std::uint32_t definitionPage;
        RowPage page;
        std::vector<std::uint32_t> pages;
        std::uint32_t rowCount = 0;
    };
    struct CatalogEntry {
        std::string name;
        std::uint32_t definitionPage;
    };

    void openTable(const TableLayout& layout, std::uint32_t definitionPage);
    void endTable();
    void writeCatalog();
    Field encodeField(const ColumnLayout& column, const Value& value);
    void placeMemos(const std::vector<std::optional<EncodedText>>& memos, std::vector<Field>& fields);
    Bytes encodeMemo(const EncodedText& text, bool inRow, bool store);
    std::uint32_t storeLongValue(const Bytes& row);
    std::uint32_t storeMapRow(const Bytes& row);

    const JetLayout& layout_;
    TextCodec codec_;
    PageFile file_;
    std::uint32_t mapPageNumber_;
    RowPage mapPage_;
    std::optional<std::uint32_t> longValuePageNumber_;
    RowPage longValuePage_;
    std::optional<OpenTable> table_;
    std::vector<CatalogEntry> catalog_;
    std::set<std::string> tableNames_; // folded to ASCII lower case, as readers compare them
    bool finished_ = false;
};

} // namespace nadbavka::mdb
