#pragma once

// The file being written, as a growing run of zero-filled pages. Pages are addressed by number,
// never by pointer, since allocating may move them.

#include "format.h"

#include <cstdint>
#include <span>
#include <vector>

namespace jet {

// Jet 4.0 files end at 2 GB.
constexpr std::uint32_t kMaxPages = 524288;

class PageFile {
public:
    // The number of a new zero-filled page, or 0 when the file would pass kMaxPages.
    std::uint32_t allocate() {
        if (pageCount() >= kMaxPages)
            return 0;
        const auto number = pageCount();
        bytes_.resize(bytes_.size() + kPageSize);
        return number;
    }

    std::span<std::uint8_t> page(std::uint32_t number) {
        return std::span<std::uint8_t>(bytes_).subspan(std::size_t(number) * kPageSize, kPageSize);
    }

    std::uint32_t pageCount() const { return static_cast<std::uint32_t>(bytes_.size() / kPageSize); }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace jet
