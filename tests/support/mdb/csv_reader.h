#pragma once
// CSV as mdb-export writes it by default: fields separated by commas, text
// in double quotes with a quote inside written twice, line breaks allowed
// inside quotes, records ending with a line break. A quoted field is text,
// even an empty one; an empty field without quotes is NULL.

#include "tests/support/mdb/mdb_writer.h"

#include <istream>

namespace nadbavka::mdb {

class CsvReader {
public:
    explicit CsvReader(std::istream& in) : in_(*in.rdbuf()) {}

    // The next record's fields, or nullopt at the end of the input. Throws
    // std::runtime_error, naming the line, where the input is not CSV.
    std::optional<std::vector<Value>> next();
    // The line on which the record that next() gave last began.
    std::size_t recordLine() const { return recordLine_; }

private:
    Value quotedField();
    Value plainField();
    bool atRecordEnd(int c);
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void fail(const std::string& what, std::size_t line) const;

    std::streambuf& in_;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 0;
};

} // namespace nadbavka::mdb
