/*
 * Builds the row that records which pages a table or index occupies, as a bitmap in the row itself
 * or as a list of map pages holding the bitmaps. The choice depends on the distance between the
 * first and last page, not on their number. The caller stores the row; map pages are filled in
 * here.
 */
#include "usage_map.h"

#include "jet/file/bytes.h"

namespace jet {

namespace {

// Lowest bit first: bit 10 sets 0x04 in byte 1.
void setBit(std::uint8_t* bitmap, std::size_t bit) {
    bitmap[bit / 8] = static_cast<std::uint8_t>(bitmap[bit / 8] | 1u << (bit % 8));
}

} // namespace

std::optional<std::vector<std::uint8_t>> buildUsageMap(const std::vector<std::uint32_t>& pages,
                                                       PageFile& file) {
    const Format& format = file.format();
    const std::size_t inlinePages = format.usageMap.inlineBitmapSize * 8;
    const std::size_t mapPageSlots = (usageMapRowSize(format) - usage_map::kIndirectPages) / 4;
    const std::size_t pagesPerMapPage = format.usageMap.pagesPerMapPage;
    std::vector<std::uint8_t> row(usageMapRowSize(format), 0);
    // Bits count from the first page: in Jet 4.0, pages 700 to 1211 still fit (511 < 512), 1212
    // does not.
    if (pages.empty() || pages.back() - pages.front() < inlinePages) {
        row[usage_map::kType] = usage_map::kInline;
        const std::uint32_t start = pages.empty() ? 0 : pages.front();
        writeLE<std::uint32_t>(&row[usage_map::kInlineStartPage], start);
        for (const auto page : pages)
            setBit(&row[usage_map::kInlineBitmap], page - start);
        return row;
    }

    // Map page i covers pages i * pagesPerMapPage onwards; only those that are needed exist.
    row[usage_map::kType] = usage_map::kIndirect;
    std::uint32_t slot = 0;
    std::uint32_t mapPage = 0;
    for (const auto page : pages) {
        const auto wanted = static_cast<std::uint32_t>(page / pagesPerMapPage);
        if (wanted >= mapPageSlots)
            return std::nullopt;
        // Relies on ascending pages: coming back to an earlier slot would allocate a second map
        // page and replace the pointer to the first. The test for 0 catches the first page, whose
        // slot may itself be 0.
        if (mapPage == 0 || wanted != slot) {
            slot = wanted;
            mapPage = file.allocate();
            if (mapPage == 0)
                return std::nullopt;
            auto map = file.page(mapPage);
            map[0] = static_cast<std::uint8_t>(PageType::UsageMap);
            map[1] = 0x01;
            writeLE<std::uint32_t>(&row[usage_map::kIndirectPages + 4 * slot], mapPage);
        }
        setBit(&file.page(mapPage)[usage_map::kMapPageBitmap], page % pagesPerMapPage);
    }
    return row;
}

} // namespace jet
