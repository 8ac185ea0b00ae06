/*
 * Fills data pages from both ends: row offsets grow forward from the page header while row bytes
 * grow backward from the page end. A page has to be initialised first, since appending relies on
 * the row count and free space stored in it and updates both. Flags live in the offset entries, so
 * marking a row does not move it.
 */
#include "writer_data_page.h"

#include <algorithm>

namespace jet {

namespace {

void initPage(std::span<std::uint8_t> page) {
    std::fill(page.begin(), page.end(), std::uint8_t(0));
    page[data_page::kType] = static_cast<std::uint8_t>(PageType::Data);
    page[data_page::kUnknown1] = 0x01;
    writeLE<std::uint16_t>(&page[data_page::kFreeSpace],
                           static_cast<std::uint16_t>(kPageSize - data_page::kRowOffsets));
}

} // namespace

void initDataPage(std::span<std::uint8_t> page, std::uint32_t tablePage) {
    initPage(page);
    writeLE<std::uint32_t>(&page[data_page::kTablePage], tablePage);
}

// Puts a fixed tag in the field where an ordinary data page names its table.
void initLongValuePage(std::span<std::uint8_t> page) {
    initPage(page);
    std::copy(std::begin(data_page::kLongValueTag), std::end(data_page::kLongValueTag),
              page.begin() + data_page::kTablePage);
}

std::optional<std::uint8_t> appendRow(std::span<std::uint8_t> page, Bytes row) {
    const Bytes view(page);
    const auto count = *readLE<std::uint16_t>(view, data_page::kRowCount);
    const auto freeSpace = *readLE<std::uint16_t>(view, data_page::kFreeSpace);
    if (count >= kMaxRowsPerPage || row.size() + data_page::kRowOffsetSize > freeSpace)
        return std::nullopt;

    // Row 0 ends at the page end; each further row ends where the one before it starts.
    const std::size_t end = count == 0
                                ? kPageSize
                                : *readLE<std::uint16_t>(view, data_page::kRowOffsets +
                                                                   (count - 1u) * data_page::kRowOffsetSize) &
                                      data_page::kRowOffsetMask;
    // On an empty 4096-byte page a 100-byte row starts at 3996, and a 50-byte row after it at
    // 3946. The mask above removes flags set on the previous row: 0xCF9C still gives 3996. The
    // free space check keeps start clear of the offset list.
    const std::size_t start = end - row.size();
    std::copy(row.begin(), row.end(), page.begin() + static_cast<std::ptrdiff_t>(start));
    writeLE<std::uint16_t>(&page[data_page::kRowOffsets + count * data_page::kRowOffsetSize],
                           static_cast<std::uint16_t>(start));
    writeLE<std::uint16_t>(&page[data_page::kRowCount], static_cast<std::uint16_t>(count + 1));
    writeLE<std::uint16_t>(&page[data_page::kFreeSpace],
                           static_cast<std::uint16_t>(freeSpace - row.size() - data_page::kRowOffsetSize));
    return static_cast<std::uint8_t>(count);
}

// Flags are added with OR, so the offset and earlier flags stay.
void flagRow(std::span<std::uint8_t> page, std::uint8_t row, std::uint16_t flags) {
    const auto at = data_page::kRowOffsets + std::size_t(row) * data_page::kRowOffsetSize;
    const auto offset = *readLE<std::uint16_t>(Bytes(page), at);
    writeLE<std::uint16_t>(&page[at], static_cast<std::uint16_t>(offset | flags));
}

} // namespace jet
