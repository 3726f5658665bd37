#pragma once
// What a library writes to standard error while it works, kept aside.
// libmdb says what it cannot read that way (fprintf and perror on stderr),
// and nothing else; the tool wants it in its own one line, with the row it
// concerns.

#include <cstdio>
#include <string>

namespace nadbavka::import {

class StderrCapture {
public:
    StderrCapture();  // from here on, stdio's stderr writes into this
    ~StderrCapture(); // and back where it wrote before
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Costs no system call: asked after every row.
    bool grew() const { return text_.size() > taken_; }
    // What came since the last call, lines joined with "; ".
    std::string take();

private:
    static ssize_t append(void* self, const char* bytes, std::size_t size);

    std::FILE* saved_ = nullptr;
    std::FILE* capture_ = nullptr;
    std::string text_;
    std::size_t taken_ = 0;
};

} // namespace nadbavka::import
