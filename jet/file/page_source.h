#pragma once

// Where pages come from: a file read with pread (a file that shrinks under us gives a short
// read, not a signal) or a buffer in memory.

#include "error.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace jet {

class PageSource {
public:
    virtual ~PageSource() = default;
    // Fills out from the byte at offset; Damaged or Io when the bytes are not all there.
    virtual Error read(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
    // Size when the source was opened.
    virtual std::uint64_t size() const = 0;
    // Which file this is (device and inode), for keeping what was derived from it; empty for
    // bytes in memory.
    virtual std::string identity() const { return {}; }
};

// Bytes that every file source of this process has read, for measuring a look-up's reads.
std::uint64_t fileBytesRead();
// Calls to read() on file sources of this process: each is one request to the storage, a round
// trip over a network share.
std::uint64_t fileReadsMade();

std::variant<std::unique_ptr<PageSource>, Error> openFileSource(const std::string& path);
std::unique_ptr<PageSource> memorySource(std::vector<std::uint8_t> bytes);

} // namespace jet
