#pragma once
// Writes Access database files (JET3 and JET4) for test fixtures and
// benchmarks: plain tables of numbers, text and memo, without indexes,
// queries or properties, in the layout that readers of the format expect.
// A file holds up to its format's limit (JET3 1 GiB, JET4 2 GiB: some ten
// million cards); names have 1 to 64 characters, text columns up to 255,
// memo values up to 16 MiB in the file's encoding. Tables are listed in the
// catalog (MSysObjects) in the order they were begun, rows in the order they
// were added. Pages are not encrypted, and no page lists free space.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nadbavka::mdb {

enum class Format { Jet3, Jet4 };

enum class ColumnType {
    LongInteger, // 32-bit signed
    Integer,     // 16-bit signed
    Double,      // IEEE double; read back as the reader formats it
    Text,        // up to textSize characters (at most 255)
    Memo,        // long text, kept in the row or on long-value pages
};

struct Column {
    std::string name;
    ColumnType type = ColumnType::Text;
    int textSize = 255;
};

// UTF-8 text, or a number in decimal digits; nullopt is NULL.
using Value = std::optional<std::string>;

struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
};

class FileBuilder;

// One file, written a table at a time and a row at a time, so that a file of
// a million rows never has them all in memory. JET3 text is written in
// jet3Charset (an iconv name, e.g. "CP1251"), JET4 text as UCS-2, compressed
// where that is shorter. A JET3 file names its charset's Windows code page
// (1251), by which readers decode it; declaredCodePage names another one (0:
// none), as a file whose text came from a system set to another code page.
// Every error throws std::runtime_error; a writer destroyed before finish()
// removes its unfinished file.
class MdbWriter {
public:
    MdbWriter(const std::string& path, Format format, const std::string& jet3Charset = "CP1251",
              std::optional<int> declaredCodePage = std::nullopt);
    ~MdbWriter();
    MdbWriter(const MdbWriter&) = delete;
    MdbWriter& operator=(const MdbWriter&) = delete;

    void beginTable(const std::string& name, const std::vector<Column>& columns);
    void addRow(const std::vector<Value>& row);
    void finish();

private:
    std::string path_;
    std::unique_ptr<FileBuilder> builder_;
};

// The whole file at once.
void writeMdb(const std::string& path, Format format, const std::vector<Table>& tables,
              const std::string& jet3Charset = "CP1251", std::optional<int> declaredCodePage = std::nullopt);

} // namespace nadbavka::mdb
