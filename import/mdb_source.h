#pragma once
// The rows of a table in an Access file (Jet 3 or Jet 4), read through
// libmdb. It runs in the process that reads the file (see
// contained_mdb_source.h), never in the one that writes the cards: what it
// says names no file, the caller adds that.

#include "cards/card_fields.h"
#include "common/card_table.h"
#include "import/stderr_capture.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct S_MdbTableDef;

namespace nadbavka::import {

struct MdbSourceOptions {
    std::string table = std::string(common::cardtable::sqliteTableName);
    std::array<std::string, 4> columns; // the source column of each card column
    std::string jet3Charset = "CP1251"; // a name iconv knows
};

class MdbSource {
public:
    // Throws ImportError when the table or its columns cannot be read.
    // libmdb opens the file and reads its header, then `beforeReading` is
    // given the descriptor it reads from, before libmdb reads any more.
    MdbSource(const std::string& file, const MdbSourceOptions& options,
              const std::function<void(int fd)>& beforeReading);
    ~MdbSource();
    MdbSource(const MdbSource&) = delete;
    MdbSource& operator=(const MdbSource&) = delete;

    // False after the last row; throws ImportError when libmdb says it
    // cannot read a row.
    bool next(cards::CardFields& fields);
    long long rowsRead() const { return rows_; }
    long long declaredRows() const;
    // "Jet 3" or "Jet 4", for the summary.
    std::string format() const;
    // As the file writes it, made printable.
    const std::string& tableName() const { return tableName_; }

private:
    [[noreturn]] void fail(const std::string& what);
    std::string position() const { return "row " + std::to_string(rows_); }
    void openTable(const std::string& wanted);
    void bindColumns(const std::array<std::string, 4>& wanted);
    void readNullMask();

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

// Throws ImportError unless iconv knows the code page.
void checkCharset(const std::string& charset);

// Loads iconv's converters for the code page, to and from UTF-8 and UCS-2,
// and keeps them loaded for the life of the process: libmdb opens them
// when it opens a file, which must then find them without opening a file
// of its own.
void loadCodePages(const std::string& jet3Charset);

// True when the file begins as an Access database does.
bool looksLikeAccessFile(const std::filesystem::path& file);

} // namespace nadbavka::import
