#pragma once
// What the process that reads an Access file may still do once libmdb
// starts on the file: write to the descriptors it was given, take and give
// back memory, and end. No file opened or made, no network, no new
// program, no other process; limits on its memory and processor time.

#include <cstddef>
#include <vector>

namespace nadbavka::import {

struct SandboxLimits {
    std::size_t addressSpace = 0; // bytes more than it has already; 0: none
    unsigned cpuSeconds = 0;
};

// Limits for the rest of the process's life, soft and hard alike; no core
// file. False, with errno, when the kernel refuses one.
bool applyLimits(const SandboxLimits& limits);

// The system-call filter (no_new_privs, then seccomp) for the rest of the
// process's life: it may write to `writableFds` and read from
// `readableFds` only. False, with errno, when the kernel refuses it: the
// caller must then not go on.
bool enterSandbox(const std::vector<int>& writableFds, const std::vector<int>& readableFds);

} // namespace nadbavka::import
