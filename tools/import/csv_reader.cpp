/*
 * Splits a CSV file into records by looking one byte ahead in a buffer that is refilled a chunk at
 * a time. next() picks the quoted or the plain field reader by a field's first byte, and then
 * judges the byte after the field. Position and line counters move with each byte consumed, so
 * errors and progress can be told at any moment.
 */
#include "tools/import/csv_reader.h"

#include "tools/import/import_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace nadbavka::import {
namespace {

constexpr std::size_t chunkSize = 1 << 20;
constexpr int endOfInput = -1;

} // namespace

CsvReader::CsvReader(const std::filesystem::path& file) : file_(file), buffer_(chunkSize)
{
    stream_ = std::fopen(file.c_str(), "rb");
    if (!stream_)
        throw ImportError(file.string() + ": cannot open it: " + std::strerror(errno));
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    size_ = error ? 0 : static_cast<long long>(size);
    // A byte-order mark, which some programs put before UTF-8 text.
    if (peek() == 0xEF && end_ - at_ >= 3 && static_cast<unsigned char>(buffer_[at_ + 1]) == 0xBB
        && static_cast<unsigned char>(buffer_[at_ + 2]) == 0xBF) {
        at_ += 3;
        consumed_ += 3;
    }
}

CsvReader::~CsvReader()
{
    std::fclose(stream_);
}

// Overwrites the buffer, so it may be called only when all of it has been consumed.
bool CsvReader::refill()
{
    end_ = std::fread(buffer_.data(), 1, buffer_.size(), stream_);
    at_ = 0;
    if (end_ == 0 && std::ferror(stream_))
        throw ImportError(file_.string() + ": cannot read it: " + std::strerror(errno));
    return end_ > 0;
}

int CsvReader::peek()
{
    if (at_ == end_ && !refill())
        return endOfInput;
    // Through unsigned char, or the byte 0xFF would come out as -1 and pass for endOfInput.
    return static_cast<unsigned char>(buffer_[at_]);
}

int CsvReader::get()
{
    const int c = peek();
    if (c != endOfInput) {
        ++at_;
        ++consumed_;
        if (c == '\n')
            ++line_;
    }
    return c;
}

void CsvReader::fail(const std::string& what) const
{
    throw ImportError(file_.string() + ", line " + std::to_string(line_) + ": " + what);
}

bool CsvReader::next(Record& record)
{
    record.clear();
    if (peek() == endOfInput)
        return false;
    recordLine_ = line_;
    for (;;) {
        const bool quoted = peek() == '"';
        record.push_back(quoted ? readQuoted() : readPlain());
        const int c = get();
        if (c == ',')
            continue;
        if (c == '\r' && peek() == '\n')
            get();
        else if (c != '\n' && c != endOfInput)
            fail(quoted ? "text after the closing quote of a field"
                        : "a carriage return inside a field without quotes");
        return true;
    }
}

std::optional<std::string> CsvReader::readQuoted()
{
    get();
    std::string field;
    for (;;) {
        if (peek() == endOfInput)
            fail("a quoted field that never ends (it begins on line " + std::to_string(recordLine_) + ")");
        // Up to the next quote at once, as much of it as the buffer holds.
        const char* from = buffer_.data() + at_;
        const char* quote = static_cast<const char*>(std::memchr(from, '"', end_ - at_));
        const std::size_t run = quote ? static_cast<std::size_t>(quote - from) : end_ - at_;
        field.append(from, run);
        // The run is taken without get(), so the line, the place in the buffer and the byte count
        // are moved by hand.
        line_ += std::count(from, from + run, '\n');
        at_ += run;
        consumed_ += static_cast<long long>(run);
        if (!quote)
            continue;
        get();
        if (peek() != '"')
            return field;
        // The quote just consumed was followed by another: the pair stands for one quote and the
        // field goes on. peek() refills as needed, so a pair may straddle two chunks.
        field.push_back(static_cast<char>(get()));
    }
}

std::optional<std::string> CsvReader::readPlain()
{
    std::optional<std::string> field;
    for (int c = peek(); c != ',' && c != '\n' && c != '\r' && c != endOfInput; c = peek()) {
        if (c == '"')
            fail("a double quote inside a field that does not begin with one");
        // Created at the first byte only, so that a field with none stays without a value.
        if (!field)
            field.emplace();
        field->push_back(static_cast<char>(get()));
    }
    return field;
}

} // namespace nadbavka::import
