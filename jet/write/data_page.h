#pragma once

// Filling data pages (and long-value pages, which share their layout): rows are placed from
// the end of the page downwards, their offsets listed after the page header.

#include "jet/file/bytes.h"
#include "jet/file/format.h"

#include <cstdint>
#include <optional>
#include <span>

namespace jet {

// Rows are addressed by one byte in row pointers.
constexpr std::uint16_t kMaxRowsPerPage = 255;
// The largest row an empty page can take.
constexpr std::size_t maxRowSize(const Format& format) {
    return format.pageSize - format.dataPage.rowOffsets - data_page::kRowOffsetSize;
}

// An empty data page of the table whose definition is on tablePage.
void initDataPage(const Format& format, std::span<std::uint8_t> page, std::uint32_t tablePage);
// An empty long-value page.
void initLongValuePage(const Format& format, std::span<std::uint8_t> page);

// Places the row on the page and returns its row number, or nullopt when it does not fit.
std::optional<std::uint8_t> appendRow(const Format& format, std::span<std::uint8_t> page, Bytes row);

// Adds data_page::kRowDeleted and kRowOverflow bits to a placed row's offset entry.
void flagRow(const Format& format, std::span<std::uint8_t> page, std::uint8_t row, std::uint16_t flags);

// The 4-byte row pointer: row number in the low byte, page number above.
inline std::uint32_t rowPointer(std::uint32_t page, std::uint8_t row) {
    return page << 8 | row;
}

} // namespace jet
