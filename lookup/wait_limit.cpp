/*
 * Holds one deadline and a thread that shuts a watched socket when it passes. The mutex guards the
 * state shared by callers and thread, and each change that matters to a waiting thread is followed
 * by a notification. The thread starts with the first socket and lives until destruction.
 */
#include "lookup/wait_limit.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lookup {

WaitLimit::~WaitLimit()
{
    {
        // Set under the mutex, so the thread cannot miss it between its test and its wait.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        forgetSocket();
    }
    changed_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
}

bool WaitLimit::begin(std::chrono::milliseconds length)
{
    const std::lock_guard lock(mutex_);
    if (running_)
        return false;
    running_ = true;
    deadline_ = Clock::now() + length;
    return true;
}

void WaitLimit::end()
{
    {
        const std::lock_guard lock(mutex_);
        running_ = false;
        forgetSocket();
    }
    changed_.notify_all();
}

bool WaitLimit::running() const
{
    const std::lock_guard lock(mutex_);
    return running_;
}

std::chrono::milliseconds WaitLimit::left() const
{
    const std::lock_guard lock(mutex_);
    // Rounded up, so 0.3 ms left reads as 1 and not as time up.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    return std::max(left, std::chrono::milliseconds::zero());
}

void WaitLimit::watchSocket(int socket)
{
    {
        const std::lock_guard lock(mutex_);
        if (!running_ || socket < 0)
            return;
        forgetSocket();
        socket_ = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (!watcher_.joinable())
            watcher_ = std::thread([this] { watch(); });
    }
    changed_.notify_all();
}

// With the mutex held.
void WaitLimit::forgetSocket()
{
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
}

void WaitLimit::watch()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (socket_ < 0) {
            changed_.wait(lock);
        } else if (Clock::now() < deadline_) {
            changed_.wait_until(lock, deadline_);
        } else {
            // Whoever waits on the socket sees it closed and returns.
            ::shutdown(socket_, SHUT_RDWR);
            // Sends the loop back to the untimed wait; with the socket kept, it would spin on the
            // passed deadline.
            forgetSocket();
        }
    }
}

} // namespace lookup
