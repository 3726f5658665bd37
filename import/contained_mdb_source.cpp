/*
 * Reads a table by forking a child that runs libmdb and sends frames through a pipe, while a
 * second pipe brings the child's messages. The constructor starts the child and takes the Opened
 * frame; next() then unpacks rows from Rows frames one at a time until a Done frame. Frames are
 * read through readExactly(), which has watch() look at the limits as it waits. A failed reading
 * throws ImportError after the child has been ended; when the pipe closes early, ended() works out
 * the reason from the exit status and the messages.
 */
#include "import/contained_mdb_source.h"

#include "import/import_error.h"
#include "import/mdb_reading_child.h"
#include "import/row_channel.h"
#include "import/sanitizers.h"
#include "import/utf8_text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace nadbavka::import {
namespace {

using Clock = std::chrono::steady_clock;
using channel::Frame;

// How often the reading's memory is looked at while it works.
constexpr auto watchEvery = std::chrono::milliseconds(200);
// The pipe's size: some thousands of rows on their way.
constexpr int pipeSize = 1 << 20;

const std::string advice = "the file is damaged: repair it in the program that writes it, or export the table from"
                           " there as CSV and import that";

// Reading a million cards takes libmdb some seconds: its processor time
// may be many times what the file's size asks.
unsigned cpuSecondsFor(long long fileSize)
{
    // A file under 4 MiB gets 30 s, and one of 400 MiB gets 30 + 100 = 130 s.
    return 30 + static_cast<unsigned>(fileSize / (4 << 20));
}

std::string mib(std::size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

std::string seconds(std::chrono::milliseconds time)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(time.count()) / 1000);
    return text;
}

std::string signalName(int signal)
{
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

// The second figure of statm is the resident size in pages, so 1000 pages of 4096 bytes give
// 4096000. When it cannot be read the result is 0, which watch() takes as within the limit.
std::size_t residentBytes(pid_t process)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(process));
    std::FILE* statm = std::fopen(path, "re");
    unsigned long size = 0, resident = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu %lu", &size, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw ImportError(std::string("cannot make a pipe: ") + std::strerror(errno));
        read = fds[0];
        write = fds[1];
    }
};

} // namespace

ContainedMdbSource::ContainedMdbSource(const std::filesystem::path& file, const MdbSourceOptions& options,
                                       const ReadingLimits& limits)
    : file_(file), limits_(limits), wantedTable_(options.table)
{
    checkCharset(options.jet3Charset);
    const int source = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (source < 0)
        throw ImportError(file.string() + ": cannot open it: " + std::strerror(errno));
    struct stat info {};
    // The check is made on the open descriptor, the same one the child is given, so the file
    // cannot be swapped for another in between.
    if (fstat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(source);
        throw ImportError(file.string() + ": not a file libmdb can read");
    }
    cpuSeconds_ = cpuSecondsFor(info.st_size);
    Pipe rows, messages;
    fcntl(rows.write, F_SETPIPE_SZ, pipeSize);
    std::fflush(nullptr); // nothing of this process's buffered output is written twice
    child_ = fork();
    if (child_ == 0) {
        const SandboxLimits childLimits{underAddressSanitizer ? 0 : limits.memory, cpuSeconds_};
        readAccessFileInChild({file.c_str(), source, rows.write, messages.write}, options, childLimits);
    }
    // Kept now, since the close() calls below may change errno.
    const int forkError = errno;
    close(source);
    // The parent must give up its copies of the write ends, or read() would never report the end
    // of the pipe once the child is gone.
    close(rows.write);
    close(messages.write);
    rowsFd_ = rows.read;
    messagesFd_ = messages.read;
    if (child_ < 0) {
        endChild();
        throw ImportError(std::string("cannot start the reading of the file: ") + std::strerror(forkError));
    }
    // ended() reads this pipe once and must not wait there when the child has said nothing.
    fcntl(messagesFd_, F_SETFL, O_NONBLOCK);
    lastData_ = lastWatch_ = Clock::now();
    // No destructor runs for an object whose constructor throws, so the child and the pipes are
    // cleaned up by hand.
    try {
        takeOpened();
    } catch (...) {
        endChild();
        throw;
    }
}

ContainedMdbSource::~ContainedMdbSource()
{
    endChild();
}

// Calling it again does nothing, because the child and the descriptors are set to -1 as they go.
// The test for a positive number matters: after a failed fork() child_ is -1, and kill() on -1
// would signal every process this one may signal. waitpid() then collects the child, which would
// otherwise stay as a zombie.
void ContainedMdbSource::endChild()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        while (waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {}
        child_ = -1;
    }
    for (int* fd : {&rowsFd_, &messagesFd_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

std::string ContainedMdbSource::where() const
{
    if (!opened_)
        return file_.string() + ", before its table " + printable(wantedTable_) + " was found";
    return file_.string() + ", table " + table_ + ", "
        + (rows_ == 0 ? "before its first row" : "after row " + std::to_string(rows_));
}

void ContainedMdbSource::stop(const std::string& why)
{
    const std::string place = where();
    endChild();
    throw ImportError(place + ": " + why + "; " + advice);
}

void ContainedMdbSource::malformed(const std::string& what)
{
    stop("the reading of the file sent what no reading sends (" + what + "), and was stopped");
}

// The limits, looked at while the reading works and while it is awaited.
void ContainedMdbSource::watch()
{
    const auto now = Clock::now();
    // readExactly() calls this on every turn, so the interval keeps /proc from being read for each
    // frame.
    if (now - lastWatch_ < watchEvery)
        return;
    lastWatch_ = now;
    if (residentBytes(child_) > limits_.memory)
        stop("libmdb took more than " + mib(limits_.memory) + " of memory reading the file, and was stopped");
    if (now - lastData_ >= limits_.watchdog)
        stop("no row came for " + seconds(limits_.watchdog)
             + ": libmdb is caught in a loop on the file, and was stopped");
}

bool ContainedMdbSource::readExactly(char* into, std::size_t size)
{
    while (size > 0) {
        watch();
        const auto left
            = limits_.watchdog - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastData_);
        pollfd ready{rowsFd_, POLLIN, 0};
        // Waits for the shorter of the time left and 200 ms, so that watch() gets its turn: 30000
        // ms left gives 200, 50 gives 50, and none left gives 1.
        const int wait
            = static_cast<int>(std::clamp<long long>(std::min<long long>(left.count(), watchEvery.count()), 1, 1000));
        const int polled = poll(&ready, 1, wait);
        if (polled < 0 && errno != EINTR)
            stop(std::string("cannot wait for the reading: ") + std::strerror(errno));
        if (polled <= 0)
            continue;
        // A read may bring only part of what was asked; the loop goes on until size bytes are in.
        // Any byte that comes restarts the watchdog.
        const ssize_t got = read(rowsFd_, into, size);
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            return false;
        lastData_ = Clock::now();
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ContainedMdbSource::nextFrame()
{
    char header[channel::frameHeader];
    if (!readExactly(header, sizeof header))
        return false;
    // The header is one byte of kind, then four bytes of length in this machine's own byte order,
    // which both processes share.
    std::uint32_t length = 0;
    std::memcpy(&length, header + 1, sizeof length);
    kind_ = static_cast<unsigned char>(header[0]);
    if (kind_ < static_cast<unsigned char>(Frame::Opened) || kind_ > static_cast<unsigned char>(Frame::Done))
        malformed("a frame of kind " + std::to_string(kind_));
    // Checked before resize(), so that a false length cannot make this process take the memory.
    if (length > channel::longestFrame)
        malformed("a frame of " + std::to_string(length) + " bytes");
    payload_.resize(length);
    if (!readExactly(payload_.data(), length))
        malformed("a frame cut short");
    return true;
}

// The reading ended without saying it was done: how it ended, in words.
void ContainedMdbSource::ended()
{
    int status = 0;
    // It has closed its end of the pipe: it is ending, or should be.
    pid_t waited = 0;
    // Gives the child up to about a second, 100 looks 10 ms apart, to end by itself, so that its
    // own exit status or signal is seen rather than the SIGKILL below.
    for (int tries = 0; tries < 100 && (waited = waitpid(child_, &status, WNOHANG)) == 0; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waited == 0) {
        kill(child_, SIGKILL);
        waitpid(child_, &status, 0);
    }
    // Already collected: endChild(), called by stop(), must not signal a number the system may
    // have given to another process.
    child_ = -1;
    char said[StderrCapture::copied];
    const ssize_t got = read(messagesFd_, said, sizeof said);
    std::string words = got > 0 ? std::string(said, static_cast<std::size_t>(got)) : std::string();
    const bool outOfMemory
        = words.find("failed to allocate") != std::string::npos || words.find("out of memory") != std::string::npos;
    words = printable(words.substr(0, words.find('\n')).substr(0, 300));
    const std::string saying = words.empty() ? std::string() : " (it said: " + words + ")";
    // Stands before the signals, so that a glib abort which did name the failed allocation is
    // reported as memory for certain, not by the vaguer SIGTRAP words.
    if (outOfMemory || (WIFEXITED(status) && WEXITSTATUS(status) == outOfMemoryExit))
        stop("libmdb took more than " + mib(limits_.memory) + " of memory reading the file, and was stopped" + saying);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        stop("libmdb took more than " + std::to_string(cpuSeconds_)
             + " s of processor time reading the file, and was stopped");
    // glib ends a process with SIGTRAP when it cannot have the memory it
    // asks for, and may not be able to say so first.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGTRAP)
        stop("glib stopped libmdb on the file (SIGTRAP): most often it asked for more than the " + mib(limits_.memory)
             + " of memory it may have" + saying);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS)
        stop("libmdb tried to do what reading a file never needs, and was stopped" + saying);
    if (WIFSIGNALED(status))
        stop("libmdb crashed on the file (" + signalName(WTERMSIG(status)) + ")" + saying);
    // Even exit status 0 comes here, since a whole reading ends with a Done frame.
    stop("the reading of the file ended before its last row (exit status "
         + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")" + saying);
}

void ContainedMdbSource::takeOpened()
{
    if (!nextFrame())
        ended();
    channel::PayloadReader reader(payload_);
    if (kind_ == static_cast<unsigned char>(Frame::Failed)) {
        const std::string said = printable(payload_.substr(0, channel::longestText));
        endChild();
        throw ImportError(file_.string() + ": " + said);
    }
    std::uint64_t declared = 0;
    std::string_view format, table;
    if (kind_ != static_cast<unsigned char>(Frame::Opened) || !reader.number(declared)
        || !reader.text(format, channel::longestText) || !reader.text(table, channel::longestText) || !reader.atEnd())
        malformed("no table where the table was to be");
    if (declared > std::uint64_t(1) << 40)
        malformed("a table of " + std::to_string(declared) + " rows");
    declared_ = static_cast<long long>(declared);
    format_ = printable(format);
    table_ = printable(table);
    opened_ = true;
}

bool ContainedMdbSource::next(SourceRow& row)
{
    // unread_ is a view into payload_, so the next frame may be taken only when every row of the
    // last one has been handed out.
    while (unread_.empty()) {
        if (done_)
            return false;
        if (!nextFrame())
            ended();
        channel::PayloadReader reader(payload_);
        switch (static_cast<Frame>(kind_)) {
        case Frame::Rows:
            unread_ = payload_;
            // An endless run of empty batches would keep the watchdog quiet while no row came.
            if (unread_.empty())
                malformed("an empty batch of rows");
            break;
        case Frame::Failed: {
            const std::string said = printable(payload_.substr(0, channel::longestText));
            endChild();
            throw ImportError(file_.string() + ": " + said);
        }
        case Frame::Done: {
            std::uint64_t rows = 0;
            // Done must count just the rows handed out: after 500 of them, a frame that says 498
            // is refused.
            if (!reader.number(rows) || !reader.atEnd() || static_cast<long long>(rows) != rows_)
                malformed("an end after " + std::to_string(rows_) + " rows that counts others");
            done_ = true;
            endChild();
            return false;
        }
        default:
            malformed("a second table");
        }
    }
    channel::PayloadReader reader(unread_);
    if (!reader.row(row.fields))
        malformed("a row cut short or too long");
    unread_ = reader.rest();
    ++rows_;
    // With 100 rows declared, the 101st stops the reading; fewer than declared is not an error
    // here.
    if (rows_ > declared_)
        stop("the table says it holds " + std::to_string(declared_)
             + " rows, but more come: its pages may lead round in a loop");
    for (std::size_t i = 0; i < row.fields.size(); ++i)
        if (row.fields[i] && !isUtf8(*row.fields[i]))
            stop("the " + std::string(cardColumns[i]) + " value of row " + std::to_string(rows_)
                 + " is not UTF-8 text as libmdb gives it");
    return true;
}

double ContainedMdbSource::progress() const
{
    return declared_ > 0 ? static_cast<double>(rows_) / static_cast<double>(declared_) : 0.0;
}

std::string ContainedMdbSource::description() const
{
    return file_.string() + " (" + format_ + ", table " + table_ + ")";
}

} // namespace nadbavka::import
