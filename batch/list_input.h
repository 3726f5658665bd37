#pragma once

#include "batch/case_list.h"

#include <QString>

#include <exception>

#include <functional>
#include <memory>

namespace batch {

// A stop asked for (Ctrl+C) while the list was awaited.
class Stopped : public std::exception {
public:
    const char* what() const noexcept override { return "stopped"; }
};

// The list as nadbavka-letters reads it, a file or standard input. A file
// is read again for each reader, and its encoding recognised from the
// whole of it first. Standard input, or a pipe named, is read as it comes
// when `asItComes`, its encoding recognised by its lines as TextLines
// says; else it is first kept in a temporary file whole (so that it can
// be checked before the first letter) and read from there. Nothing of the
// list is held in memory but the part being read.
class ListInput {
public:
    // largest: bytes beyond which the list is no list of case numbers.
    // waiting: told each time the list has nothing more for the moment
    // and is awaited. Throws ListError saying why the list cannot be read
    // (the messages of ListInput do not name the list).
    ListInput(const QString& path, const ListOptions& options, bool asItComes, qint64 largest,
              std::function<void()> waiting);
    ~ListInput();
    ListInput(const ListInput&) = delete;
    ListInput& operator=(const ListInput&) = delete;

    // The lines come as they are written, once each, and are not known
    // before.
    bool comesAsWritten() const { return stream_; }
    // The lines from the first. Reading throws ListError when the list
    // cannot be read, Stopped on a stop request while the list is awaited.
    std::unique_ptr<CaseListReader> reader();

private:
    void keepWhole(int from);
    void recogniseEncoding();
    ListError tooLarge() const;
    ByteSource fileSource();
    ByteSource streamSource(bool tellWaits);

    ListOptions options_;
    qint64 largest_;
    std::function<void()> waiting_;
    int fd_ = -1;
    bool ownFd_ = false;
    bool stream_ = false;
    bool readOnce_ = false;
};

} // namespace batch
