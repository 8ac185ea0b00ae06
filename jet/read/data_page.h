#pragma once

// The row offset table of a data page: where each row lies and how it is flagged.

#include "table_info.h"
#include "jet/file/bytes.h"
#include "jet/file/format.h"
#include "jet/file/page_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace jet {

struct RowSlot {
    Bytes bytes;
    bool deleted = false;
    bool overflow = false; // bytes hold a row pointer to where the row really is
};

// Inline: a scan calls these for every page and row of a table.
inline std::uint16_t rowCount(Bytes page, const Format& format) {
    return readLE<std::uint16_t>(page, format.dataPage.rowCount).value_or(0);
}

// Row n of the page; nullopt when its offsets do not describe a range inside the page.
inline std::optional<RowSlot> rowSlot(Bytes page, const Format& format, std::uint16_t n) {
    const std::uint16_t count = rowCount(page, format);
    if (n >= count)
        return std::nullopt;
    const auto entry = [&](std::size_t i) {
        return readLE<std::uint16_t>(page, format.dataPage.rowOffsets + i * data_page::kRowOffsetSize);
    };
    const auto raw = entry(n);
    if (!raw)
        return std::nullopt;
    // Rows are stored from the end of the page down: row n ends where row n - 1 starts.
    std::size_t end = page.size();
    if (n > 0) {
        const auto previous = entry(n - 1u);
        if (!previous)
            return std::nullopt;
        end = *previous & data_page::kRowOffsetMask;
    }
    const std::size_t start = *raw & data_page::kRowOffsetMask;
    const std::size_t tableEnd = format.dataPage.rowOffsets + std::size_t(count) * data_page::kRowOffsetSize;
    if (start < tableEnd || start > end || end > page.size())
        return std::nullopt;
    RowSlot slot;
    slot.bytes = page.subspan(start, end - start);
    slot.deleted = (*raw & data_page::kRowDeleted) != 0;
    slot.overflow = (*raw & data_page::kRowOverflow) != 0;
    return slot;
}

// Whether the page is a data page of the table defined at definitionPage.
inline bool isDataPageOf(Bytes page, std::uint32_t definitionPage) {
    return !page.empty() && page[data_page::kType] == std::uint8_t(PageType::Data) &&
           readLE<std::uint32_t>(page, data_page::kTablePage) == definitionPage;
}

// Whether the page begins as every page Jet writes after page 0 does: a page type Jet uses and
// the byte 0x01 after it. A page that does not is no page at all (random bytes, a zeroed block).
bool isJetPage(Bytes page);

// The table definition page that a data page names; nullopt for a long-value page.
std::optional<std::uint32_t> dataPageOwner(Bytes page);

// The row a row pointer names, whatever its deleted flag (rows reached only through pointers:
// long values, usage maps); page holds the page it lies on. what names the row in a failure.
Result<Bytes> pointedRow(PageReader& pages, std::uint32_t pointer, Page& page, std::string_view what);

} // namespace jet
