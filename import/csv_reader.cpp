/*
 * Splits CSV text into records, one next() call at a time, from a regular file or a pipe. Bytes
 * come through one buffer: peek() refills it when it is used up, get() takes a byte and counts
 * lines, and the field readers copy whole runs out of it. Until keepOnly() is called the reader is
 * in its header state, where every field is kept; after it, only the chosen columns are. Faults in
 * the text are thrown as ImportError with a line number.
 */
#include "import/csv_reader.h"

#include "import/import_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nadbavka::import {
namespace {

constexpr std::size_t chunkSize = 1 << 20;
constexpr int endOfInput = -1;

std::string seconds(std::chrono::milliseconds time)
{
    return std::to_string(time.count() / 1000) + " s";
}

std::string bytes(std::size_t size)
{
    return size >= (1u << 20) ? std::to_string(size >> 20) + " MiB" : std::to_string(size) + " bytes";
}

// A pipe or a FIFO is opened without waiting for a writer: the watchdog
// then waits for one as it waits for data.
int openForReading(const std::filesystem::path& file)
{
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw ImportError(file.string() + ": cannot open it: " + std::strerror(errno));
    return fd;
}

} // namespace

CsvReader::CsvReader(const std::filesystem::path& file, std::chrono::milliseconds watchdog)
    : CsvReader(openForReading(file), file.string(), watchdog)
{
}

// Takes the descriptor over, and closes it here when fstat() fails because the destructor will not
// run. errno is saved first, since close() may change it.
CsvReader::CsvReader(int fd, std::string name, std::chrono::milliseconds watchdog)
    : name_(std::move(name)), fd_(fd), watchdog_(watchdog), buffer_(chunkSize)
{
    struct stat info {};
    if (fstat(fd_, &info) != 0) {
        const int error = errno;
        close(fd_);
        throw ImportError(name_ + ": " + std::strerror(error));
    }
    isPipe_ = !S_ISREG(info.st_mode);
    size_ = S_ISREG(info.st_mode) ? static_cast<long long>(info.st_size) : 0;
    if (!isPipe_)
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    // A byte-order mark, which some programs put before UTF-8 text.
    if (peek() == 0xEF && end_ - at_ >= 3 && static_cast<unsigned char>(buffer_[at_ + 1]) == 0xBB
        && static_cast<unsigned char>(buffer_[at_ + 2]) == 0xBF) {
        at_ += 3;
        consumed_ += 3;
    }
}

CsvReader::~CsvReader()
{
    close(fd_);
}

// An empty kept_ is how next() and grow() know the header, so kept must not be empty here.
void CsvReader::keepOnly(std::size_t width, std::vector<bool> kept, std::vector<std::string> names)
{
    width_ = width;
    kept_ = std::move(kept);
    names_ = std::move(names);
}

// Until data comes, or the writer goes: a FIFO nobody has opened for
// writing yet, or a program that writes nothing, is waited for no longer
// than the watchdog says.
void CsvReader::waitForData()
{
    pollfd ready{fd_, POLLIN, 0};
    for (;;) {
        const int polled = poll(&ready, 1, static_cast<int>(watchdog_.count()));
        if (polled > 0)
            return;
        if (polled == 0)
            throw ImportError(name_ + ": nothing came for " + seconds(watchdog_)
                              + ": is the program that writes to it stuck? (mdb-export loops on some damaged files)");
        if (errno != EINTR)
            throw ImportError(name_ + ": cannot wait for it: " + std::strerror(errno));
    }
}

bool CsvReader::refill()
{
    at_ = 0;
    end_ = 0;
    for (;;) {
        // read() on a FIFO that nobody has opened for writing returns 0 at once, which would pass
        // for the end of the input; hence the wait first.
        if (isPipe_)
            waitForData();
        const ssize_t got = read(fd_, buffer_.data(), buffer_.size());
        if (got > 0) {
            end_ = static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0)
            return false;
        if (errno != EINTR && errno != EAGAIN)
            throw ImportError(name_ + ": cannot read it: " + std::strerror(errno));
    }
}

// May refill the buffer, so a pointer into buffer_ does not outlive a call.
int CsvReader::peek()
{
    if (at_ == end_ && !refill())
        return endOfInput;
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
    throw ImportError(name_ + ", line " + std::to_string(line_) + ": " + what);
}

bool CsvReader::next(Record& record)
{
    record.clear();
    if (peek() == endOfInput)
        return false;
    recordLine_ = line_;
    for (;;) {
        // Refuses a field too many before reading it. A record with too few is returned as it is,
        // and the caller can tell by its size.
        if (record.size() == width_)
            fail(kept_.empty() ? "more than " + std::to_string(mostColumns) + " fields in the header"
                               : "more fields than the " + std::to_string(width_) + " columns the header names");
        const bool quoted = peek() == '"';
        readField(record);
        const int c = get();
        if (c == ',')
            continue;
        // A record ends at LF, CR LF or the end of the input, so the last line needs no line
        // break. A comma just before the end still opens a field, an empty one.
        if (c == '\r' && peek() == '\n')
            get();
        else if (c != '\n' && c != endOfInput)
            fail(quoted ? "text after the closing quote of a field"
                        : "a carriage return inside a field without quotes");
        blank_ = record.size() == 1 && !record.front() && !quoted;
        return true;
    }
}

void CsvReader::readField(Record& record)
{
    const std::size_t column = column_ = record.size();
    const bool keep = kept_.empty() || (column < kept_.size() && kept_[column]);
    // A column that is not kept still gets its place, so that indexes in the record match the
    // header's.
    record.emplace_back();
    std::string kept;
    std::string* field = keep ? &kept : nullptr;
    if (peek() == '"') {
        readQuoted(field);
        if (keep)
            record.back() = std::move(kept);
        return;
    }
    bool any = false;
    readPlain(field, any);
    // An empty field without quotes stays without a value, while "" above gives an empty string.
    if (keep && any)
        record.back() = std::move(kept);
    else if (!keep && any && column == 0)
        record.back().emplace(); // not kept, but not a blank line either
}

// A field grows by a run of bytes, if it is kept, and never past its bound.
void CsvReader::grow(std::string* field, const char* from, std::size_t run)
{
    // No bound applies to a field that is dropped, as none of it is stored.
    if (!field)
        return;
    const bool header = kept_.empty();
    const std::size_t longest = header ? longestName : longestValue;
    if (field->size() + run > longest) {
        if (header)
            fail("a field of the header is longer than " + bytes(longest) + ": is this a CSV file at all?");
        fail("the " + (column_ < names_.size() ? names_[column_] : std::to_string(column_ + 1))
             + " value is longer than " + bytes(longest) + ", more than the tool reads of a value");
    }
    field->append(from, run);
}

// A doubled quote stands for one: "a""b" is read as the run a, the pair, which adds one quote, and
// the run b, giving a"b. peek() after a quote may refill the buffer, so a pair split between two
// fills is still seen as one.
void CsvReader::readQuoted(std::string* field)
{
    get();
    for (;;) {
        if (peek() == endOfInput)
            fail("a quoted field that never ends (it begins on line " + std::to_string(recordLine_) + ")");
        // Up to the next quote at once, as much of it as the buffer holds.
        const char* from = buffer_.data() + at_;
        const char* quote = static_cast<const char*>(std::memchr(from, '"', end_ - at_));
        const std::size_t run = quote ? static_cast<std::size_t>(quote - from) : end_ - at_;
        grow(field, from, run);
        // get() is bypassed for the run, so its line breaks are counted here.
        line_ += std::count(from, from + run, '\n');
        at_ += run;
        consumed_ += static_cast<long long>(run);
        if (!quote)
            continue;
        get();
        if (peek() != '"')
            return;
        get();
        grow(field, "\"", 1);
    }
}

void CsvReader::readPlain(std::string* field, bool& any)
{
    for (int c = peek(); c != ',' && c != '\n' && c != '\r' && c != endOfInput; c = peek()) {
        // readField() sends a leading quote to readQuoted(), so one met here follows other text,
        // as in ab"c.
        if (c == '"')
            fail("a double quote inside a field that does not begin with one");
        // Up to the next byte that ends the field, as much as the buffer holds.
        const char* from = buffer_.data() + at_;
        std::size_t run = 0;
        while (at_ + run < end_) {
            const char b = from[run];
            if (b == ',' || b == '\n' || b == '\r' || b == '"')
                break;
            ++run;
        }
        // Set for a dropped field too: readField() needs it to tell a line with text from a blank
        // one.
        any = true;
        grow(field, from, run);
        at_ += run;
        consumed_ += static_cast<long long>(run);
    }
}

} // namespace nadbavka::import
