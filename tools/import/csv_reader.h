#pragma once
// Records of a CSV file as mdb-export writes it: fields separated by
// commas, text in double quotes with its quotes doubled, line breaks
// inside quoted fields, one record a line. A record may also end in CR LF.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nadbavka::import {

class CsvReader {
public:
    // An empty field without quotes is no value; "" is an empty text.
    using Record = std::vector<std::optional<std::string>>;

    explicit CsvReader(const std::filesystem::path& file);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // False at the end of the file. Throws ImportError naming the line of
    // a record that is not CSV (a quote left open, text after a closing quote).
    bool next(Record& record);

    // The line on which the record last read begins, from 1.
    long long recordLine() const { return recordLine_; }
    long long bytesRead() const { return consumed_; }
    long long fileSize() const { return size_; }

private:
    std::optional<std::string> readQuoted();
    std::optional<std::string> readPlain();
    int get();
    int peek();
    bool refill();
    [[noreturn]] void fail(const std::string& what) const;

    std::filesystem::path file_;
    std::FILE* stream_ = nullptr;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    long long consumed_ = 0;
    long long size_ = 0;
    long long line_ = 1;
    long long recordLine_ = 0;
};

} // namespace nadbavka::import
