/*
 * Recognises pages by their leading bytes, tells which table a data page belongs to, and fetches
 * the row that a row pointer names. pointedRow reads the page into the caller's buffer and uses
 * rowSlot to check the row's bounds.
 */
#include "data_page.h"

#include "jet/file/format.h"

#include <algorithm>
#include <iterator>

namespace jet {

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
    // Long-value pages carry a tag where other data pages store their owner, so the tag is ruled
    // out before those bytes are read as a page number.
    if (page.size() >= data_page::kTablePage + sizeof data_page::kLongValueTag &&
        std::equal(std::begin(data_page::kLongValueTag), std::end(data_page::kLongValueTag),
                   page.begin() + data_page::kTablePage))
        return std::nullopt;
    return readLE<std::uint32_t>(page, data_page::kTablePage);
}

// The returned bytes lie inside page, so they last only until the caller reuses or drops that
// buffer.
Result<Bytes> pointedRow(PageReader& pages, std::uint32_t pointer, Page& page, std::string_view what) {
    const std::uint32_t n = pointerPage(pointer);
    if (Error e = pages.read(n, page))
        return e;
    if (page[0] != std::uint8_t(PageType::Data))
        return damaged(n, std::string(what) + " is not on a data page");
    const auto slot = rowSlot(page, pages.format(), pointerRow(pointer));
    if (!slot)
        return damaged(n, std::string(what) + " row missing");
    return slot->bytes;
}

} // namespace jet
