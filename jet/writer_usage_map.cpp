/*
 * Builds the row that records a set of pages as bits. A set with a narrow span has its bitmap in
 * the row itself; a wider one has bitmaps on map pages allocated from the file, whose numbers the
 * row holds. Both forms rely on pages being in ascending order.
 */
#include "writer_usage_map.h"

#include "bytes.h"

namespace jet {

namespace {

constexpr std::size_t kInlinePages = usage_map::kInlineBitmapSize * 8;
constexpr std::size_t kMapPageSlots = (kUsageMapRowSize - usage_map::kIndirectPages) / 4;

void setBit(std::uint8_t* bitmap, std::size_t bit) {
    // Bits count from the lowest of each byte: bit 9 is mask 0x02 in byte 1.
    bitmap[bit / 8] = static_cast<std::uint8_t>(bitmap[bit / 8] | 1u << (bit % 8));
}

} // namespace

std::optional<std::vector<std::uint8_t>> buildUsageMap(const std::vector<std::uint32_t>& pages,
                                                       PageFile& file) {
    std::vector<std::uint8_t> row(kUsageMapRowSize, 0);
    // The span is the highest bit index, so it must stay below the bitmap's bit count: with first
    // page 100, page 109 is bit 9.
    if (pages.empty() || pages.back() - pages.front() < kInlinePages) {
        row[usage_map::kType] = usage_map::kInline;
        const std::uint32_t start = pages.empty() ? 0 : pages.front();
        writeLE<std::uint32_t>(&row[usage_map::kInlineStartPage], start);
        for (const auto page : pages)
            setBit(&row[usage_map::kInlineBitmap], page - start);
        return row;
    }

    // Map page i covers pages i * kPagesPerMapPage onwards; only those that are needed exist.
    row[usage_map::kType] = usage_map::kIndirect;
    std::uint32_t slot = 0;
    std::uint32_t mapPage = 0;
    for (const auto page : pages) {
        const auto wanted = static_cast<std::uint32_t>(page / usage_map::kPagesPerMapPage);
        if (wanted >= kMapPageSlots)
            return std::nullopt;
        // The test for 0 is needed because slot starts at 0 and may equal the first wanted one. A
        // slot met again after another would get a second map page and lose the first.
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
        setBit(&file.page(mapPage)[usage_map::kMapPageBitmap], page % usage_map::kPagesPerMapPage);
    }
    return row;
}

} // namespace jet
