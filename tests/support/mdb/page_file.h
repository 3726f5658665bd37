#pragma once
// The file as numbered pages: each is given out once and written when its
// bytes are known, in any order.

#include "tests/support/mdb/jet_layout.h"

#include <cstdint>
#include <string>

namespace nadbavka::mdb {

class PageFile {
public:
    PageFile(const std::string& path, const JetLayout& layout);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    std::uint32_t allocate();
    void write(std::uint32_t page, const Bytes& bytes);
    // Gives the file its full length, pages never written included, and closes it.
    void close();

private:
    std::string path_;
    const JetLayout& layout_;
    int fd_ = -1;
    std::uint32_t pageCount_ = 0;
};

} // namespace nadbavka::mdb
