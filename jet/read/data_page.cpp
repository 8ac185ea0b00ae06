#include "data_page.h"

#include "jet/file/format.h"

#include <algorithm>
#include <iterator>

namespace jet {

std::uint16_t rowCount(Bytes page, const Format& format) {
    return readLE<std::uint16_t>(page, format.dataPage.rowCount).value_or(0);
}

std::optional<RowSlot> rowSlot(Bytes page, const Format& format, std::uint16_t n) {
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

bool isJetPage(Bytes page) {
    if (page.size() <= data_page::kUnknown1 || page[data_page::kUnknown1] != 0x01)
        return false;
    switch (page[data_page::kType]) {
    case std::uint8_t(PageType::Data):
    case std::uint8_t(PageType::TableDefinition):
    case std::uint8_t(PageType::IndexNode):
    case std::uint8_t(PageType::IndexLeaf):
    case std::uint8_t(PageType::UsageMap):
    case 0x08: // both found in Access-made files, their purpose unknown
    case 0x09:
        return true;
    default:
        return false;
    }
}

std::optional<std::uint32_t> dataPageOwner(Bytes page) {
    if (page.size() >= data_page::kTablePage + sizeof data_page::kLongValueTag &&
        std::equal(std::begin(data_page::kLongValueTag), std::end(data_page::kLongValueTag),
                   page.begin() + data_page::kTablePage))
        return std::nullopt;
    return readLE<std::uint32_t>(page, data_page::kTablePage);
}

bool isDataPageOf(Bytes page, std::uint32_t definitionPage) {
    return !page.empty() && page[data_page::kType] == std::uint8_t(PageType::Data) &&
           readLE<std::uint32_t>(page, data_page::kTablePage) == definitionPage;
}

} // namespace jet
