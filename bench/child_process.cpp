/*
 * Runs a command through a helper program and gathers its output, peak memory, wait status and
 * wall time. Two pipes come back from the child: one for standard output, one for the peak figure.
 * The output is read to its end first, then the peak, and only then is the child waited for. If a
 * pipe or the spawn fails, the run keeps its default status of -1.
 */
#include "child_process.h"

#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Where the child's peak comes: a descriptor no program uses of itself.
constexpr int peakFd = 3;

long readPeak(int fd)
{
    std::string text;
    char buffer[64];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    // Gives 0 when nothing was written.
    return std::atol(text.c_str());
}

} // namespace

// The command runs under bench_peak_of, which tells its own peak memory
// and not this process's.
ChildRun runChild(const std::vector<std::string>& command)
{
    ChildRun run;
    int out[2];
    int peak[2];
    if (pipe(out) != 0)
        return run;
    if (pipe(peak) != 0) {
        close(out[0]);
        close(out[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Must follow the close of out[0]: if the first pipe got descriptors 3 and 4, closing 3 after
    // this step would shut the peak channel just put there.
    posix_spawn_file_actions_adddup2(&actions, peak[1], peakFd);
    posix_spawn_file_actions_addclose(&actions, peak[0]);
    const std::string peakOf = NADBAVKA_BENCH_PEAK_OF;
    const std::string fd = std::to_string(peakFd);
    std::vector<char*> argv{const_cast<char*>(peakOf.c_str()), const_cast<char*>(fd.c_str())};
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends must go before reading, or the loops below would never see end of
    // file.
    close(out[1]);
    close(peak[1]);
    if (spawned != 0) {
        close(out[0]);
        close(peak[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    run.peakKilobytes = readPeak(peak[0]);
    close(peak[0]);
    // The status is the raw wait value, so an exit code has to be taken out with WEXITSTATUS.
    waitpid(pid, &run.status, 0);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}
