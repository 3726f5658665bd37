#include "tools/import/stderr_capture.h"

#include "tools/import/import_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace nadbavka::import {

StderrCapture::StderrCapture()
{
    std::fflush(stderr);
    file_ = memfd_create("libmdb messages", MFD_CLOEXEC); // no folder needed, /tmp may be read-only
    if (file_ < 0) {
        char name[] = P_tmpdir "/nadbavka-import-XXXXXX";
        file_ = mkostemp(name, O_CLOEXEC);
        if (file_ >= 0)
            unlink(name);
    }
    saved_ = file_ < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (file_ < 0 || saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) {
        const int error = errno;
        if (file_ >= 0)
            close(file_);
        if (saved_ >= 0)
            close(saved_);
        throw ImportError(std::string("cannot set up a file for the library's messages: ") + std::strerror(error));
    }
}

StderrCapture::~StderrCapture()
{
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
}

bool StderrCapture::grew()
{
    return lseek(file_, 0, SEEK_END) > taken_;
}

std::string StderrCapture::take()
{
    const off_t end = lseek(file_, 0, SEEK_END);
    std::string text(static_cast<std::size_t>(end > taken_ ? end - taken_ : 0), '\0');
    const ssize_t got = text.empty() ? 0 : pread(file_, text.data(), text.size(), taken_);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    taken_ = end;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
        text.replace(at, 1, "; ");
    return text;
}

} // namespace nadbavka::import
