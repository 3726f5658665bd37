// Runs a command as a child of its own and writes the most memory the
// child held (KiB, as wait4 tells it) to the file descriptor given first.
// A child that a large process starts counts the memory of that process
// as its own: posix_spawn lends it the parent's memory until exec, and
// exec keeps the high-water mark of the memory it replaces. This program
// is small, so the child it forks starts small.
// Usage: bench_peak_of FD PROGRAM [ARGUMENTS...]; exits as the child did.
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 127;
    const int fd = std::atoi(argv[1]);
    const pid_t child = fork();
    if (child < 0)
        return 127;
    if (child == 0) {
        close(fd);
        execv(argv[2], argv + 2);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return 127;
    dprintf(fd, "%ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
