#pragma once
// The rows of an Access file on their way from the process that reads the
// file to the one that writes the cards: frames on a pipe, each a kind, a
// length and that many bytes. Rows travel in batches, so that the pipe
// costs a system call for many rows, not for each.

#include "cards/card_fields.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace nadbavka::import::channel {

enum class Frame : std::uint8_t {
    Opened = 1, // the table was found: its format, declared rows and name
    Rows = 2,   // one or more rows
    Failed = 3, // the reading stopped: why, in one line
    Done = 4,   // the last row was sent: how many there were
};

// The longest value read whole, and what follows from it.
inline constexpr std::size_t longestValue = std::size_t(1) << 20;
// A batch is sent once it holds this many bytes: with the row that took it
// past, a frame is never longer than longestFrame.
inline constexpr std::size_t batchBytes = 256 * 1024;
inline constexpr std::size_t longestFrame = batchBytes + 4 * (longestValue + 5) + 64;
inline constexpr std::size_t longestText = 4096; // a name, a message
inline constexpr std::size_t frameHeader = 5;

// What the reading side writes. Writing blocks while the pipe is full:
// the other side then takes what it has.
class FrameWriter {
public:
    explicit FrameWriter(int fd) : fd_(fd) {}

    void opened(std::string_view format, long long declaredRows, std::string_view table);
    void row(const cards::CardFields& fields);
    // Sends the rows held back, then the frame.
    void failed(std::string_view message);
    void done(long long rows);

private:
    void flushRows();
    void send(Frame kind, std::string_view payload);

    int fd_;
    std::string batch_;
    std::chrono::steady_clock::time_point lastSent_ = std::chrono::steady_clock::now();
};

// A frame's payload read field by field, never past its end: false once
// it would be.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view payload) : rest_(payload) {}

    bool number(std::uint64_t& value);
    bool byte(std::uint8_t& value);
    bool text(std::string_view& value, std::size_t longest);
    // The four fields of a row.
    bool row(cards::CardFields& fields);
    bool atEnd() const { return rest_.empty(); }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

} // namespace nadbavka::import::channel
