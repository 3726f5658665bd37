/*
 * Packs a reading process's results into frames on a descriptor, and takes their payloads apart
 * again on the other side. Rows gather in batch_ and leave as one frame when the batch is large or
 * old enough; failed() and done() flush it first, so no row follows the closing frame.
 * PayloadReader must ask for the fields in the order the writer appended them. Numbers travel in
 * the machine's own byte order, so both ends must run on the same kind of machine.
 */
#include "import/row_channel.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace nadbavka::import::channel {
namespace {

// A batch also goes when it has waited this long: a slow file still shows
// the other side that rows come.
constexpr auto batchWait = std::chrono::milliseconds(100);

void appendNumber(std::string& out, std::uint64_t value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    out.append(bytes, sizeof bytes);
}

// Four bytes of length, then the text: "abc" takes 7 bytes, an empty text 4.
void appendText(std::string& out, std::string_view text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    char bytes[sizeof length];
    std::memcpy(bytes, &length, sizeof length);
    out.append(bytes, sizeof bytes);
    out.append(text);
}

// A pipe may take only part of the bytes, and a signal may interrupt the call, so this goes on
// until all are written.
void writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            _exit(3); // the other side is gone: nobody is left to tell
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

} // namespace

// The header is one byte of kind and four of length, the 5 of frameHeader: a Done frame with its
// 8-byte count is 13 bytes on the pipe.
void FrameWriter::send(Frame kind, std::string_view payload)
{
    std::string header(1, static_cast<char>(kind));
    const auto length = static_cast<std::uint32_t>(payload.size());
    header.append(reinterpret_cast<const char*>(&length), sizeof length);
    writeAll(fd_, header.data(), header.size());
    writeAll(fd_, payload.data(), payload.size());
}

// Goes out at once without flushing batch_, so it has to come before the first row.
void FrameWriter::opened(std::string_view format, long long declaredRows, std::string_view table)
{
    std::string payload;
    appendNumber(payload, static_cast<std::uint64_t>(declaredRows));
    appendText(payload, format.substr(0, longestText));
    appendText(payload, table.substr(0, longestText));
    send(Frame::Opened, payload);
}

void FrameWriter::row(const cards::CardFields& fields)
{
    for (const auto& field : fields) {
        // The mark keeps a missing value (one byte, 0) apart from an empty text (1 and a zero
        // length, five bytes).
        batch_.push_back(field ? '\1' : '\0');
        if (field)
            appendText(batch_, *field);
    }
    // The age is looked at only when a row comes: without another row, a batch waits for failed()
    // or done().
    if (batch_.size() >= batchBytes || std::chrono::steady_clock::now() - lastSent_ >= batchWait)
        flushRows();
}

void FrameWriter::flushRows()
{
    if (!batch_.empty())
        send(Frame::Rows, batch_);
    batch_.clear();
    lastSent_ = std::chrono::steady_clock::now();
}

void FrameWriter::failed(std::string_view message)
{
    flushRows();
    send(Frame::Failed, message.substr(0, longestText));
}

void FrameWriter::done(long long rows)
{
    flushRows();
    std::string payload;
    appendNumber(payload, static_cast<std::uint64_t>(rows));
    send(Frame::Done, payload);
}

bool PayloadReader::number(std::uint64_t& value)
{
    if (rest_.size() < sizeof value)
        return false;
    // Copied rather than cast, since the number may lie at an unaligned place in the payload.
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return true;
}

bool PayloadReader::byte(std::uint8_t& value)
{
    if (rest_.empty())
        return false;
    value = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return true;
}

// The value is a view into the payload, good only while those bytes live. After false the length
// may already be consumed, so the reader is of no further use.
bool PayloadReader::text(std::string_view& value, std::size_t longest)
{
    std::uint32_t length = 0;
    if (rest_.size() < sizeof length)
        return false;
    std::memcpy(&length, rest_.data(), sizeof length);
    rest_.remove_prefix(sizeof length);
    // Checked before the cut: remove_prefix() past the end is undefined.
    if (length > longest || length > rest_.size())
        return false;
    value = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return true;
}

// After false, the fields before the failing one already hold new values.
bool PayloadReader::row(cards::CardFields& fields)
{
    for (auto& field : fields) {
        std::uint8_t present = 0;
        if (!byte(present) || present > 1)
            return false;
        if (!present) {
            field.reset();
            continue;
        }
        std::string_view value;
        if (!text(value, longestValue))
            return false;
        field.emplace(value);
    }
    return true;
}

} // namespace nadbavka::import::channel
