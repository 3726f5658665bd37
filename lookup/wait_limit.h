#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lookup {

// One time limit for every wait of one piece of work (a search, the
// connection's opening), however many statements it runs. A database
// engine that waits for a file another program holds locked asks how long
// it may still wait; a socket to a server is shut when the time is up, so
// that a call blocked on a server that stopped answering returns at once
// with an error. The shutting is done by a thread of the limit's own,
// which does nothing else: the work itself stays on the caller's thread.
class WaitLimit {
public:
    using Clock = std::chrono::steady_clock;

    WaitLimit() = default;
    ~WaitLimit();
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;

    // Starts a limit of this length unless one runs; true if this call
    // started it, and the caller then ends it.
    bool begin(std::chrono::milliseconds length);
    void end();

    bool running() const;
    // What is left of the running limit; zero once its time is up.
    std::chrono::milliseconds left() const;
    bool expired() const { return running() && left() <= std::chrono::milliseconds::zero(); }

    // Until the running limit ends, shut this socket if the time is up
    // first. The limit keeps a descriptor of its own for it, so a
    // descriptor number that its owner closed and the system gave to
    // another file is never touched.
    void watchSocket(int socket);

private:
    void watch();
    void forgetSocket();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread watcher_;
    bool running_ = false;
    bool stopping_ = false;
    Clock::time_point deadline_{};
    int socket_ = -1;
};

// Keeps a limit for what runs while it lives; nested ones share the outer.
class WaitScope {
public:
    WaitScope(WaitLimit& limit, std::chrono::milliseconds length) : limit_(limit), started_(limit.begin(length)) {}
    ~WaitScope()
    {
        if (started_)
            limit_.end();
    }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    WaitLimit& limit_;
    bool started_;
};

} // namespace lookup
