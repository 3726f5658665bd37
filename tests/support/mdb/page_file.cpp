/*
 * Maps page numbers to file offsets on one descriptor. allocate() only counts, write() puts bytes
 * at the page's number times the page size, and close() derives the file's length from the count,
 * so the order of writes is free. close() comes last, since it gives the descriptor up.
 */
#include "tests/support/mdb/page_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/types.h>
#include <unistd.h>

namespace nadbavka::mdb {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

} // namespace

PageFile::PageFile(const std::string& path, const JetLayout& layout) : path_(path), layout_(layout)
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
        fail("cannot create", path);
}

PageFile::~PageFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::uint32_t PageFile::allocate()
{
    if (pageCount_ >= layout_.maxPages)
        throw std::runtime_error("the file would grow past the largest size its format allows");
    return pageCount_++;
}

void PageFile::write(std::uint32_t page, const Bytes& bytes)
{
    const off_t at = static_cast<off_t>(page) * static_cast<off_t>(layout_.pageSize);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may take fewer bytes than asked, so the loop goes on from done.
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", path_);
        }
        done += static_cast<std::size_t>(n);
    }
}

void PageFile::close()
{
    const off_t length = static_cast<off_t>(pageCount_) * static_cast<off_t>(layout_.pageSize);
    if (::ftruncate(fd_, length) != 0)
        fail("cannot write", path_);
    const int fd = fd_;
    // Cleared before the result is checked, so that the destructor does not close the same
    // descriptor again when fail() throws.
    fd_ = -1;
    if (::close(fd) != 0)
        fail("cannot write", path_);
}

} // namespace nadbavka::mdb
