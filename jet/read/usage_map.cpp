/*
 * Answers which pages a usage map names, from a map row that comes in two kinds. An inline row
 * holds a start page and a bitmap; an indirect row lists map pages, each with the bitmap for its
 * own block of page numbers. The functions share mapRow to fetch the row, then list the named
 * pages, test a single one, or tell which page such a test needs read first.
 */
#include "usage_map.h"

#include "data_page.h"

namespace jet {

namespace {

// Adds the page of every set bit; bit 0 of byte 0 is firstPage.
Error addBits(Bytes bitmap, std::uint64_t firstPage, std::uint32_t pageCount, std::uint32_t mapPage,
              std::vector<std::uint32_t>& out) {
    for (std::size_t i = 0; i < bitmap.size(); ++i) {
        if (bitmap[i] == 0)
            continue;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((bitmap[i] >> bit & 1) == 0)
                continue;
            // Added in 64 bits, so a start page near the 32-bit limit cannot wrap around and pass
            // the check below. With firstPage 100, bit 3 of byte 2 is page 119.
            const std::uint64_t page = firstPage + i * 8 + bit;
            // Only set bits are checked, so a bitmap may reach past the end of the file as long as
            // its bits there are clear.
            if (page >= pageCount)
                return damaged(mapPage, "usage map names a page past the end of the file");
            out.push_back(static_cast<std::uint32_t>(page));
        }
    }
    return {};
}

// The map row that rowPointer names; page holds the page it lies on.
Result<Bytes> mapRow(PageReader& pages, std::uint32_t rowPointer, Page& page) {
    auto row = pointedRow(pages, rowPointer, page, "usage map");
    // An empty row is turned into an error here because the callers read the type byte without a
    // size check. The bytes returned point into page, which must outlive them.
    if (const Bytes* bytes = std::get_if<Bytes>(&row); bytes && bytes->empty())
        return damaged(pointerPage(rowPointer), "usage map row missing");
    return row;
}

bool bitSet(Bytes bitmap, std::uint64_t bit) {
    // A bit past the end of the bitmap counts as clear, so a short bitmap means not named, not
    // damage.
    return bit / 8 < bitmap.size() && (bitmap[std::size_t(bit / 8)] >> (bit % 8) & 1) != 0;
}

// The map page of a map of map pages that holds wanted's bit; 0 when the map names none.
std::uint32_t mapPageFor(Bytes map, const PageReader& pages, std::uint32_t wanted) {
    const std::uint64_t i = wanted / pages.format().usageMap.pagesPerMapPage;
    // The whole 4-byte entry must lie in the row. With 1000 pages per map page, page 2500 belongs
    // to entry 2, which needs 12 bytes after kIndirectPages.
    if (usage_map::kIndirectPages + (i + 1) * 4 > map.size())
        return 0;
    return *readLE<std::uint32_t>(map, usage_map::kIndirectPages + std::size_t(i) * 4);
}

} // namespace

Result<bool> usageMapHolds(PageReader& pages, std::uint32_t rowPointer, std::uint32_t wanted) {
    const std::uint32_t mapPage = pointerPage(rowPointer);
    Page page;
    auto row = mapRow(pages, rowPointer, page);
    if (auto* e = std::get_if<Error>(&row))
        return *e;
    const Bytes map = std::get<Bytes>(row);
    if (map[usage_map::kType] == usage_map::kInline) {
        const auto start = readLE<std::uint32_t>(map, usage_map::kInlineStartPage);
        if (!start)
            return damaged(mapPage, "usage map row too short");
        // The comparison comes first because the unsigned difference would wrap for a page before
        // the start. With start 100, page 119 tests bit 19.
        return wanted >= *start && bitSet(map.subspan(usage_map::kInlineBitmap), wanted - *start);
    }
    if (map[usage_map::kType] != usage_map::kIndirect)
        return damaged(mapPage, "unknown usage map type");
    const std::uint32_t n = mapPageFor(map, pages, wanted);
    // No map page for this block means that none of its pages is named, which is an answer and not
    // an error.
    if (n == 0)
        return false;
    Page bits;
    if (Error e = pages.read(n, bits))
        return e;
    if (bits[0] != std::uint8_t(PageType::UsageMap))
        return damaged(n, "not a usage map page");
    return bitSet(Bytes(bits).subspan(usage_map::kMapPageBitmap), wanted % pages.format().usageMap.pagesPerMapPage);
}

std::optional<std::uint32_t> usageMapPageFor(PageReader& pages, std::uint32_t rowPointer, std::uint32_t wanted) {
    const std::uint32_t mapPage = pointerPage(rowPointer);
    if (!pages.holds(mapPage))
        return mapPage;
    Page page;
    auto row = mapRow(pages, rowPointer, page);
    // Damage is not reported from here; usageMapHolds meets the same row and returns the error.
    if (std::holds_alternative<Error>(row))
        return std::nullopt;
    const Bytes map = std::get<Bytes>(row);
    if (map[usage_map::kType] != usage_map::kIndirect)
        return std::nullopt;
    if (const std::uint32_t n = mapPageFor(map, pages, wanted))
        return n;
    return std::nullopt;
}

Result<std::vector<std::uint32_t>> readUsageMap(PageReader& pages, std::uint32_t rowPointer) {
    const std::uint32_t mapPage = pointerPage(rowPointer);
    Page page;
    auto row = mapRow(pages, rowPointer, page);
    if (auto* e = std::get_if<Error>(&row))
        return *e;
    const Bytes map = std::get<Bytes>(row);

    std::vector<std::uint32_t> out;
    if (map[usage_map::kType] == usage_map::kInline) {
        const auto start = readLE<std::uint32_t>(map, usage_map::kInlineStartPage);
        if (!start)
            return damaged(mapPage, "usage map row too short");
        if (Error e = addBits(map.subspan(usage_map::kInlineBitmap), *start, pages.pageCount(), mapPage, out))
            return e;
        return out;
    }
    if (map[usage_map::kType] != usage_map::kIndirect)
        return damaged(mapPage, "unknown usage map type");
    Page bits;
    // The position of an entry fixes which pages it covers, so an entry of 0 is skipped but still
    // counted: with 1000 pages per map page, entry 2 starts at page 2000 whatever precedes it.
    // Walking in this order also keeps the result ascending.
    for (std::size_t i = 0; usage_map::kIndirectPages + (i + 1) * 4 <= map.size(); ++i) {
        const std::uint32_t n = *readLE<std::uint32_t>(map, usage_map::kIndirectPages + i * 4);
        if (n == 0)
            continue;
        if (Error e = pages.read(n, bits))
            return e;
        if (bits[0] != std::uint8_t(PageType::UsageMap))
            return damaged(n, "not a usage map page");
        if (Error e = addBits(Bytes(bits).subspan(usage_map::kMapPageBitmap),
                              std::uint64_t(i) * pages.format().usageMap.pagesPerMapPage, pages.pageCount(),
                              n, out))
            return e;
    }
    return out;
}

} // namespace jet
