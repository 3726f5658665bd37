#pragma once
// Records of a CSV file as mdb-export writes it: fields separated by
// commas, text in double quotes with its quotes doubled, line breaks
// inside quoted fields, one record a line. A record may also end in CR LF.
// Any bytes at all may come: what a record may hold is bounded, and a pipe
// that brings nothing for a while is given up.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nadbavka::import {

class CsvReader {
public:
    // An empty field without quotes is no value; "" is an empty text.
    using Record = std::vector<std::optional<std::string>>;

    static constexpr std::size_t longestName = 1024;      // of a header field
    static constexpr std::size_t mostColumns = 4096;      // of the header
    static constexpr std::size_t longestValue = 1u << 20; // of a field kept

    // Opens the file (or pipe) and takes what it gives; throws ImportError
    // when it cannot. `watchdog`: how long a pipe may bring nothing.
    CsvReader(const std::filesystem::path& file, std::chrono::milliseconds watchdog);
    // Reads from `fd`, which it then owns; `name` is for the messages.
    CsvReader(int fd, std::string name, std::chrono::milliseconds watchdog);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // After the header: records have at most `width` fields, of which only
    // those `kept` are held (the others are passed over, whatever their
    // length); `names` name the columns for the messages.
    void keepOnly(std::size_t width, std::vector<bool> kept, std::vector<std::string> names);

    // False at the end of the file. Throws ImportError naming the line of
    // a record that is not CSV (a quote left open, text after a closing
    // quote) or holds more than it may.
    bool next(Record& record);
    // The record last read was an empty line.
    bool blankLine() const { return blank_; }

    const std::string& name() const { return name_; }
    // The line on which the record last read begins, from 1.
    long long recordLine() const { return recordLine_; }
    long long bytesRead() const { return consumed_; }
    long long fileSize() const { return size_; }

private:
    void readField(Record& record);
    void readQuoted(std::string* field);
    void readPlain(std::string* field, bool& any);
    void grow(std::string* field, const char* from, std::size_t run);
    int get();
    int peek();
    bool refill();
    void waitForData();
    [[noreturn]] void fail(const std::string& what) const;

    std::string name_;
    int fd_ = -1;
    bool isPipe_ = false;
    std::chrono::milliseconds watchdog_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    long long consumed_ = 0;
    long long size_ = 0;
    long long line_ = 1;
    long long recordLine_ = 0;
    bool blank_ = false;
    std::size_t column_ = 0; // of the field being read

    std::size_t width_ = mostColumns;
    std::vector<bool> kept_;
    std::vector<std::string> names_;
};

} // namespace nadbavka::import
