#pragma once
// How far an import has got, on one line of the terminal: only when
// standard error is a terminal, and only once the import has taken a
// moment, so a small import and a log file show nothing of it.

#include <chrono>
#include <string>
#include <string_view>

namespace nadbavka::import {

class Progress {
public:
    Progress(); // looks whether standard error is a terminal
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Cheap to call for every row.
    void reading(double fraction, long long rows)
    {
        if (shown_ && (++calls_ & 1023) == 0)
            readingNow(fraction, rows);
    }
    // A step after the reading, such as "building the indexes".
    void step(std::string_view what);
    // Clears the line, before the tool's own messages.
    void clear();

private:
    void readingNow(double fraction, long long rows);
    void show(const std::string& line);

    int fd_ = -1; // standard error as it was when the import began
    bool shown_ = false;
    bool onScreen_ = false;
    unsigned calls_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastShown_;
};

} // namespace nadbavka::import
