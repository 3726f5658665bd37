#pragma once
// What a library writes to standard error while it works, kept aside.
// libmdb says what it cannot read that way, and nothing else; the tool
// wants it in its own one line, with the row it concerns.

#include <string>

namespace nadbavka::import {

class StderrCapture {
public:
    StderrCapture();  // from here on, file descriptor 2 goes into a file of its own
    ~StderrCapture(); // and back where it went before
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Cheap enough to ask after every row.
    bool grew();
    // What came since the last call, lines joined with "; ".
    std::string take();

private:
    int saved_ = -1;
    int file_ = -1;
    long long taken_ = 0;
};

} // namespace nadbavka::import
