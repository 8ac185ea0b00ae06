#pragma once

// Where pages come from: a file read with pread (a file that shrinks under us gives a short
// read, not a signal) or a buffer in memory. On a network share each read is a round trip;
// reads that do not depend on each other are asked for at once there, so their round trips
// overlap.

#include "error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace jet {

// One read of several asked for at once.
struct ReadRequest {
    std::uint64_t offset = 0;
    std::span<std::uint8_t> out;
};

class PageSource {
public:
    virtual ~PageSource() = default;
    // Fills out from the byte at offset; Damaged or Io when the bytes are not all there.
    virtual Error read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    // Fills every request's out; the first failure in request order, when any fails. A file on
    // a network share makes the reads at the same time; elsewhere they are made one by one.
    virtual Error readAll(std::span<const ReadRequest> requests) {
        for (const ReadRequest& r : requests)
            if (Error e = read(r.offset, r.out))
                return e;
        return {};
    }
    // Size when the source was opened.
    virtual std::uint64_t size() const = 0;
    // Which file this is (device and inode), for keeping what was derived from it; empty for
    // bytes in memory.
    virtual std::string identity() const { return {}; }
    // The file and its state as the file system gave them at the open (identity, size, the
    // modification and status change times): equal stamps mean unchanged bytes, so what was
    // read under one may be kept for the next open. Empty, and so never equal, for bytes in
    // memory and for a file modified within kSettledSeconds before the open: times of a
    // coarse clock or one another PC sets may not yet show every write of such a file.
    virtual std::string changeStamp() const { return {}; }
};

inline constexpr long kSettledSeconds = 60;

// Bytes that every file source of this process has read, for measuring a look-up's reads.
std::uint64_t fileBytesRead();
// Times a reader of this process waited for a file source: a read(), or a readAll() whose reads
// were made at once. Over a share each is one round trip: these are a look-up's dependent reads.
std::uint64_t fileDependentReads();

// How a file source makes the reads of one readAll().
enum class ReadsAtOnce {
    OnShares, // at the same time when the file lies on a network file system, else one by one
    Always,   // at the same time wherever the file lies
};

std::variant<std::unique_ptr<PageSource>, Error> openFileSource(const std::string& path,
                                                                ReadsAtOnce atOnce = ReadsAtOnce::OnShares);
std::unique_ptr<PageSource> memorySource(std::vector<std::uint8_t> bytes);

} // namespace jet
