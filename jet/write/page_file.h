#pragma once

// The file being written, as a growing run of zero-filled pages. Pages are addressed by number,
// never by pointer, since allocating may move them.

#include "jet/file/format.h"
#include "writer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jet {

class PageFile {
public:
    explicit PageFile(const Format& format = kJet4Format) : format_(format) {}

    const Format& format() const { return format_; }
    std::size_t pageSize() const { return format_.pageSize; }

    // The number of a new zero-filled page, or 0 when the file would pass the format's size.
    std::uint32_t allocate() {
        if (pageCount() >= format_.maxPages)
            return 0;
        const auto number = pageCount();
        bytes_.resize(bytes_.size() + pageSize());
        return number;
    }

    std::span<std::uint8_t> page(std::uint32_t number) {
        return std::span<std::uint8_t>(bytes_).subspan(std::size_t(number) * pageSize(), pageSize());
    }

    std::uint32_t pageCount() const { return static_cast<std::uint32_t>(bytes_.size() / pageSize()); }

    // What to say when allocate() returns 0.
    WriteError fullError() const {
        const auto megabytes = std::uint64_t(format_.maxPages) * format_.pageSize >> 20;
        return WriteError{"the database would grow past " + std::to_string(megabytes >> 10) + " GB"};
    }

    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    const Format& format_;
    std::vector<std::uint8_t> bytes_;
};

} // namespace jet
