/*
 * Builds data and long-value pages in place in the caller's buffer. A page must be initialised
 * first; from then on appendRow works only from the page's own row count, free-space field and
 * offset list, so no state lives outside the page. flagRow changes the entry of a row that
 * appendRow has already placed.
 */
#include "data_page.h"

#include <algorithm>

namespace jet {

namespace {

void initPage(const Format& format, std::span<std::uint8_t> page) {
    std::fill(page.begin(), page.end(), std::uint8_t(0));
    page[data_page::kType] = static_cast<std::uint8_t>(PageType::Data);
    page[data_page::kUnknown1] = 0x01;
    // Free space starts as everything after the header; each row then takes its bytes plus one
    // offset entry from it.
    writeLE<std::uint16_t>(&page[data_page::kFreeSpace],
                           static_cast<std::uint16_t>(page.size() - format.dataPage.rowOffsets));
}

std::size_t offsetEntry(const Format& format, std::size_t row) {
    return format.dataPage.rowOffsets + row * data_page::kRowOffsetSize;
}

} // namespace

void initDataPage(const Format& format, std::span<std::uint8_t> page, std::uint32_t tablePage) {
    initPage(format, page);
    writeLE<std::uint32_t>(&page[data_page::kTablePage], tablePage);
}

void initLongValuePage(const Format& format, std::span<std::uint8_t> page) {
    initPage(format, page);
    // The tag takes the place where a data page names its table.
    std::copy(std::begin(data_page::kLongValueTag), std::end(data_page::kLongValueTag),
              page.begin() + data_page::kTablePage);
}

std::optional<std::uint8_t> appendRow(const Format& format, std::span<std::uint8_t> page, Bytes row) {
    const Bytes view(page);
    const auto count = *readLE<std::uint16_t>(view, format.dataPage.rowCount);
    const auto freeSpace = *readLE<std::uint16_t>(view, data_page::kFreeSpace);
    // The count limit keeps row numbers within one byte: the last one given out is 254.
    if (count >= kMaxRowsPerPage || row.size() + data_page::kRowOffsetSize > freeSpace)
        return std::nullopt;

    // Row 0 ends at the page end; each further row ends where the one before it starts.
    const std::size_t end = count == 0 ? page.size()
                                       : *readLE<std::uint16_t>(view, offsetEntry(format, count - 1u)) &
                                             data_page::kRowOffsetMask;
    const std::size_t start = end - row.size();
    std::copy(row.begin(), row.end(), page.begin() + static_cast<std::ptrdiff_t>(start));
    writeLE<std::uint16_t>(&page[offsetEntry(format, count)], static_cast<std::uint16_t>(start));
    writeLE<std::uint16_t>(&page[format.dataPage.rowCount], static_cast<std::uint16_t>(count + 1));
    writeLE<std::uint16_t>(&page[data_page::kFreeSpace],
                           static_cast<std::uint16_t>(freeSpace - row.size() - data_page::kRowOffsetSize));
    return static_cast<std::uint8_t>(count);
}

void flagRow(const Format& format, std::span<std::uint8_t> page, std::uint8_t row, std::uint16_t flags) {
    const auto at = offsetEntry(format, row);
    // The bits are added to the entry, so the row's position and earlier flags stay.
    const auto offset = *readLE<std::uint16_t>(Bytes(page), at);
    writeLE<std::uint16_t>(&page[at], static_cast<std::uint16_t>(offset | flags));
}

} // namespace jet
