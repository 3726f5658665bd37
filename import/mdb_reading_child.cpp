#include "import/mdb_reading_child.h"

#include "import/import_error.h"
#include "import/row_channel.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/close_range.h>
#include <new>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace nadbavka::import {
namespace {

// Where each descriptor is put, the rest being closed.
constexpr int rowsFd = 3;
constexpr int sourceFd = 4;

ssize_t discard(void*, const char*, std::size_t size)
{
    return static_cast<ssize_t>(size);
}

// The signals the parent handles (removing its new file) end this process
// as they would any other; its end tells the parent nothing it needs.
void defaultSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        std::signal(signal, SIG_DFL);
}

// Standard input and output from /dev/null, standard error into the
// messages pipe, the rows and the file where they are looked for, and no
// other descriptor of the parent's (its new file, its lock) left open.
bool arrangeDescriptors(const ChildDescriptors& fds)
{
    const int rows = fcntl(fds.rows, F_DUPFD, 10);
    const int source = fcntl(fds.source, F_DUPFD, 10);
    const int messages = fcntl(fds.messages, F_DUPFD, 10);
    const int null = open("/dev/null", O_RDWR);
    if (rows < 0 || source < 0 || messages < 0 || null < 0)
        return false;
    if (dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(messages, STDERR_FILENO) < 0
        || dup2(rows, rowsFd) < 0 || dup2(source, sourceFd) < 0)
        return false;
    return close_range(sourceFd + 1, ~0U, 0) == 0;
}

// libmdb dumps pages to standard output when it meets some damage: that
// is no word of the tool's.
void discardStandardOutput()
{
    cookie_io_functions_t functions{};
    functions.write = &discard;
    if (std::FILE* nowhere = fopencookie(nullptr, "w", functions))
        stdout = nowhere;
}

} // namespace

void readAccessFileInChild(const ChildDescriptors& fds, const MdbSourceOptions& options, const SandboxLimits& limits)
{
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != parent)
        _exit(1);
    defaultSignals();
    if (!arrangeDescriptors(fds))
        _exit(1);
    discardStandardOutput();
    channel::FrameWriter writer(rowsFd);
    if (!applyLimits(limits)) {
        writer.failed(std::string("the system refuses the limits of the reading: ") + std::strerror(errno));
        _exit(0);
    }
    try {
        // libmdb's debugging output and its search path for files.
        unsetenv("MDBOPTS");
        unsetenv("MDBPATH");
        loadCodePages(options.jet3Charset);
        tzset();
        const auto shutIn = [&](int libraryFd) {
            // The file libmdb opened is the one the parent looked at: the
            // same as the descriptor given.
            close(sourceFd);
            if (!enterSandbox({STDOUT_FILENO, STDERR_FILENO, rowsFd}, {libraryFd}))
                throw ImportError(std::string("the system refuses to shut the reading in (seccomp): ")
                                  + std::strerror(errno));
        };
        std::string file = "/proc/self/fd/" + std::to_string(sourceFd);
        if (access(file.c_str(), R_OK) != 0)
            file = fds.path; // no /proc: the file by its name
        MdbSource source(file, options, shutIn);
        writer.opened(source.format(), source.declaredRows(), source.tableName());
        cards::CardFields fields;
        while (source.next(fields))
            writer.row(fields);
        writer.done(source.rowsRead());
    } catch (const ImportError& error) {
        writer.failed(error.what());
    } catch (const std::bad_alloc&) {
        _exit(outOfMemoryExit); // the other side says it, with the limit
    }
    _exit(0);
}

} // namespace nadbavka::import
