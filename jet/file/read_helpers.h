#pragma once

// Threads that make reads beside the caller's own, so that reads asked for at once from a
// network share overlap their round trips. They live as long as the process and there are at
// most kReadHelpers of them: a read that hangs (a share that stops answering) keeps its thread,
// and a caller that finds no thread free makes its reads itself.

#include "error.h"

#include <cstdint>
#include <semaphore>
#include <span>

namespace jet {

inline constexpr int kReadHelpers = 3;

// Fills out from the byte at offset of fd, as pread does until all is there or it fails.
Error readFully(int fd, std::uint64_t offset, std::span<std::uint8_t> out);

// One read handed to a helper; done is released once result holds its outcome. The job, its fd
// and its buffer must stay until then, which the caller's wait for done guarantees.
struct HelperRead {
    int fd = -1;
    std::uint64_t offset = 0;
    std::span<std::uint8_t> out;
    Error result;
    std::binary_semaphore done{0};
};

// Hands job to a free helper (starting one when fewer than kReadHelpers exist); false when none
// can take it now, and then the caller reads it itself.
bool handToHelper(HelperRead& job);

} // namespace jet
