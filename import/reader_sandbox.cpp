#include "import/reader_sandbox.h"

#include "import/sanitizers.h"

#include <cerrno>
#include <fcntl.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace nadbavka::import {
namespace {

bool limit(int resource, rlim_t value)
{
    const rlimit both{value, value}; // soft and hard alike: no raising it again
    return setrlimit(resource, &both) == 0;
}

std::size_t addressSpaceInUse()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

bool applyLimits(const SandboxLimits& limits)
{
    if (!limit(RLIMIT_CORE, 0) || !limit(RLIMIT_FSIZE, 0))
        return false;
    // The soft limit sends SIGXCPU, which ends the process; the hard one a
    // second later would send SIGKILL.
    if (limits.cpuSeconds > 0) {
        const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0)
            return false;
    }
    if (limits.addressSpace > 0 && !limit(RLIMIT_AS, addressSpaceInUse() + limits.addressSpace))
        return false;
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
}

namespace {

// A condition on a call's argument (libseccomp's SCMP_A0 and its kin are
// C compound literals).
scmp_arg_cmp argument(unsigned number, scmp_compare compare, scmp_datum_t value, scmp_datum_t second = 0)
{
    return scmp_arg_cmp{number, compare, value, second};
}

scmp_arg_cmp equal(unsigned number, scmp_datum_t value)
{
    return argument(number, SCMP_CMP_EQ, value);
}

// The bits of `mask` in the argument are those of `bits`.
scmp_arg_cmp masked(unsigned number, scmp_datum_t mask, scmp_datum_t bits)
{
    return argument(number, SCMP_CMP_MASKED_EQ, mask, bits);
}

struct FilterDeleter {
    void operator()(void* filter) const { seccomp_release(filter); }
};

// Each rule added, or false. A call the architecture does not have is
// no fault.
class Filter {
public:
    Filter() : context_(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    bool ok() const { return context_ && ok_; }

    void allow(int call) { add(SCMP_ACT_ALLOW, call, {}); }
    void allow(int call, scmp_arg_cmp condition) { add(SCMP_ACT_ALLOW, call, {condition}); }
    void refuse(int call, int error) { add(SCMP_ACT_ERRNO(static_cast<unsigned>(error)), call, {}); }
    bool load() { return ok() && seccomp_load(context_.get()) == 0; }

private:
    void add(std::uint32_t action, int call, std::initializer_list<scmp_arg_cmp> conditions)
    {
        if (call < 0)
            return; // not a call of this architecture
        const int said = seccomp_rule_add_array(context_.get(), action, call, static_cast<unsigned>(conditions.size()),
                                                conditions.begin());
        if (said != 0 && said != -EDOM)
            ok_ = false;
    }

    std::unique_ptr<void, FilterDeleter> context_;
    bool ok_ = true;
};

bool loadFilter(const std::vector<int>& writableFds, const std::vector<int>& readableFds)
{
    Filter filter;
    for (const int fd : underAddressSanitizer ? std::vector<int>{} : readableFds)
        for (const int call : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(lseek)})
            filter.allow(call, equal(0, static_cast<scmp_datum_t>(fd)));
    for (const int fd : underAddressSanitizer ? std::vector<int>{} : writableFds) {
        filter.allow(SCMP_SYS(write), equal(0, static_cast<scmp_datum_t>(fd)));
        filter.allow(SCMP_SYS(writev), equal(0, static_cast<scmp_datum_t>(fd)));
    }
    // Memory, never executable.
    filter.allow(SCMP_SYS(mmap), masked(2, PROT_EXEC, 0));
    filter.allow(SCMP_SYS(mprotect), masked(2, PROT_EXEC, 0));
    for (const int call : {SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise), SCMP_SYS(close)})
        filter.allow(call);
    // Ending, also by abort() and by a signal of its own.
    for (const int call :
         {SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(rt_sigreturn), SCMP_SYS(rt_sigprocmask),
          SCMP_SYS(rt_sigaction), SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(futex), SCMP_SYS(clock_gettime),
          SCMP_SYS(sigaltstack), SCMP_SYS(sched_yield), SCMP_SYS(getrlimit), SCMP_SYS(prlimit64)})
        filter.allow(call);
    const auto self = static_cast<scmp_datum_t>(getpid());
    filter.allow(SCMP_SYS(tgkill), equal(0, self));
    filter.allow(SCMP_SYS(kill), equal(0, self));
    // The descriptors it has, looked at; no path looked up or opened.
    filter.allow(SCMP_SYS(fstat));
    filter.allow(SCMP_SYS(newfstatat), masked(3, AT_EMPTY_PATH, AT_EMPTY_PATH));
    filter.refuse(SCMP_SYS(ioctl), ENOTTY);
    for (const int call :
         {SCMP_SYS(open), SCMP_SYS(openat), SCMP_SYS(openat2), SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(access),
          SCMP_SYS(faccessat), SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat)})
        filter.refuse(call, EACCES);
    // The sanitizer looks through a pipe of its own whether memory may be
    // read, when an exception is thrown or a report written.
    if (underAddressSanitizer)
        for (const int call : {SCMP_SYS(pipe2), SCMP_SYS(pipe), SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(read),
                               SCMP_SYS(pread64), SCMP_SYS(lseek)})
            filter.allow(call);
    return filter.load();
}

} // namespace

bool enterSandbox(const std::vector<int>& writableFds, const std::vector<int>& readableFds)
{
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && loadFilter(writableFds, readableFds);
}

} // namespace nadbavka::import
