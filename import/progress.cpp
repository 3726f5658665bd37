#include "import/progress.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace nadbavka::import {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto quietFor = std::chrono::milliseconds(700);
constexpr auto everyCard = std::chrono::milliseconds(200);

} // namespace

Progress::Progress() : started_(Clock::now())
{
    // A copy of its own, written to directly, past stdio: while libmdb
    // reads, stdio's stderr is kept aside.
    if (isatty(STDERR_FILENO))
        fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    shown_ = fd_ >= 0;
}

Progress::~Progress()
{
    clear();
    if (fd_ >= 0)
        close(fd_);
}

void Progress::readingNow(double fraction, long long rows)
{
    const auto now = Clock::now();
    if (now - started_ < quietFor || now - lastShown_ < everyCard)
        return;
    char line[96];
    std::snprintf(line, sizeof line, "nadbavka-import: reading, %3.0f%%, %lld rows", fraction * 100, rows);
    show(line);
}

void Progress::step(std::string_view what)
{
    if (shown_ && Clock::now() - started_ >= quietFor)
        show("nadbavka-import: " + std::string(what) + "...");
}

void Progress::show(const std::string& line)
{
    const std::string text = "\r\033[K" + line;
    if (write(fd_, text.data(), text.size()) < 0)
        shown_ = false; // the terminal went away: no more of it
    lastShown_ = Clock::now();
    onScreen_ = true;
}

void Progress::clear()
{
    if (!onScreen_)
        return;
    onScreen_ = false;
    if (write(fd_, "\r\033[K", 4) < 0)
        shown_ = false;
}

} // namespace nadbavka::import
