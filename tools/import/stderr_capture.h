#pragma once
// What a library writes to standard error while it works, kept aside.
// libmdb says what it cannot read that way (fprintf and perror on stderr),
// and nothing else; the tool wants it in its own one line, with the row it
// concerns. A damaged file can make libmdb say the same thing billions of
// times: only the beginning of what it says is kept.

#include <cstdio>
#include <string>

namespace nadbavka::import {

class StderrCapture {
public:
    // From here on, stdio's stderr writes into this; the first bytes of it
    // also go on to the descriptor `copyTo` (-1: none), which outlives a
    // process that dies before it can say why.
    explicit StderrCapture(int copyTo = -1);
    ~StderrCapture(); // and back where it wrote before
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Costs no system call: asked after every row.
    bool grew() const { return written_ > taken_; }
    // What came since the last call, lines joined with "; ", at most
    // `kept` bytes of it.
    std::string take();

    static constexpr std::size_t kept = 1024;
    static constexpr std::size_t copied = 16 * 1024;

private:
    static ssize_t append(void* self, const char* bytes, std::size_t size);

    std::FILE* saved_ = nullptr;
    std::FILE* capture_ = nullptr;
    int copyTo_;
    std::string text_; // at most `kept` bytes, from written_ - text_.size() on
    unsigned long long written_ = 0;
    unsigned long long taken_ = 0;
    std::size_t copiedSoFar_ = 0;
};

} // namespace nadbavka::import
