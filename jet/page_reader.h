#pragma once

// Decoded pages of an open database: bounds-checked page numbers, RC4 decoding of encoded files.

#include "error.h"
#include "format.h"
#include "page_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace jet {

using Page = std::array<std::uint8_t, kPageSize>;

class PageReader {
public:
    PageReader(std::unique_ptr<PageSource> source, std::uint32_t databaseKey);

    std::uint32_t pageCount() const { return pageCount_; }
    // Bytes asked of the source so far.
    std::uint64_t bytesRead() const { return bytesRead_; }

    // Page n, decoded. Damaged(n) when n lies outside the file.
    Error read(std::uint32_t n, Page& out);
    // count consecutive pages from first into out (count * kPageSize bytes), decoded.
    Error readRun(std::uint32_t first, std::uint32_t count, std::span<std::uint8_t> out);

private:
    std::unique_ptr<PageSource> source_;
    std::uint32_t databaseKey_;
    std::uint32_t pageCount_;
    std::uint64_t bytesRead_ = 0;
};

} // namespace jet
