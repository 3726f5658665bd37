#pragma once
// The rows of a table in an Access file (Jet 3 or Jet 4), read through
// libmdb.

#include "common/card_table.h"
#include "tools/import/source_row.h"
#include "tools/import/stderr_capture.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct S_MdbTableDef;

namespace nadbavka::import {

struct MdbSourceOptions {
    std::string table = std::string(common::cardtable::sqliteTableName);
    std::array<std::string, 4> columns; // the source column of each card column
    std::string jet3Charset = "CP1251"; // a name iconv knows
};

class MdbSource : public RowSource {
public:
    MdbSource(const std::filesystem::path& file, const MdbSourceOptions& options);
    ~MdbSource() override;

    bool next(SourceRow& row) override;
    std::string position() const override { return "row " + std::to_string(rows_); }
    double progress() const override;
    std::optional<long long> declaredRows() const override;
    std::string description() const override;

    // "Jet 3" or "Jet 4", for the summary.
    std::string format() const;

private:
    [[noreturn]] void fail(const std::string& what);
    void openTable(const std::string& wanted);
    void bindColumns(const std::array<std::string, 4>& wanted);
    void readNullMask();

    std::filesystem::path file_;
    StderrCapture messages_;
    struct Handle; // the open file, and the row as libmdb's row reader splits it
    std::unique_ptr<Handle> handle_;
    std::unique_ptr<S_MdbTableDef, void (*)(S_MdbTableDef*)> table_;
    std::string tableName_;
    std::vector<std::vector<char>> buffers_; // one for each source column bound
    std::vector<int> lengths_;
    std::vector<std::size_t> bound_; // the source column of each buffer
    std::array<std::size_t, 4> bufferOf_{};
    long long rows_ = 0;
};

// True when the file begins as an Access database does.
bool looksLikeAccessFile(const std::filesystem::path& file);

} // namespace nadbavka::import
