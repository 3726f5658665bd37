#pragma once
// What a library writes to standard error while it works, kept aside.
// libmdb says what it cannot read that way (fprintf and perror on stderr),
// and nothing else; the tool wants it in its own one line, with the row it
// concerns. A damaged file can make libmdb say the same thing billions of
// times: only the beginning of what it says is kept.

#include <cstdio>
#include <string>
#include <vector>

namespace nadbavka::import {

class StderrCapture {
public:
    // From here on, stdio's stderr writes into this; each distinct line of
    // it, up to `copiedLines` of them, also goes on to the descriptor
    // `copyTo` (-1: none), which outlives a process that dies before it can
    // say why: the last words before such an end (glib's "failed to
    // allocate") are rarely said before, a warning repeated a million
    // times is passed on once.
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
    static constexpr std::size_t copiedLines = 64;
    static constexpr std::size_t longestCopiedLine = 256;
    // At most what the copy may hold: less than a pipe takes unread.
    static constexpr std::size_t copied = copiedLines * (longestCopiedLine + 1);

private:
    static ssize_t append(void* self, const char* bytes, std::size_t size);
    void copyLine();

    std::FILE* saved_ = nullptr;
    std::FILE* capture_ = nullptr;
    int copyTo_;
    std::string text_; // at most `kept` bytes, from written_ - text_.size() on
    unsigned long long written_ = 0;
    unsigned long long taken_ = 0;
    std::string line_; // of what goes on to copyTo, up to its end
    std::vector<std::string> copiedSoFar_;
};

} // namespace nadbavka::import
