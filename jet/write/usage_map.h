#pragma once

// A table's page usage map, the row its definition points to.

#include "page_file.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace jet {

constexpr std::size_t usageMapRowSize(const Format& format) {
    return usage_map::kInlineBitmap + format.usageMap.inlineBitmapSize;
}

// pages ascending. Within the inline bitmap's reach of the first page (512 pages in Jet 4.0,
// 1024 in Jet 3) the map is inline (type 0); beyond that it lists usage map pages (type 1),
// which are allocated here. nullopt: the file is full.
std::optional<std::vector<std::uint8_t>> buildUsageMap(const std::vector<std::uint32_t>& pages,
                                                       PageFile& file);

} // namespace jet
