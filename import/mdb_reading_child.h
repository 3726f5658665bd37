#pragma once
// The process that reads an Access file: it reads the table through
// libmdb, shut in (reader_sandbox.h), and writes its rows to the pipe it
// was given, as frames (row_channel.h).

#include "import/mdb_source.h"
#include "import/reader_sandbox.h"

namespace nadbavka::import {

struct ChildDescriptors {
    const char* path; // the file's name
    int source;       // the file, open for reading
    int rows;         // the pipe the frames go to
    int messages;     // the pipe for what the process writes to standard error
};

// How the child ends when it cannot have the memory it asks for.
inline constexpr int outOfMemoryExit = 121;

// Runs in the child after fork(), and ends it.
[[noreturn]] void readAccessFileInChild(const ChildDescriptors& fds, const MdbSourceOptions& options,
                                        const SandboxLimits& limits);

} // namespace nadbavka::import
