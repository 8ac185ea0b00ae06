#pragma once

// A table's usage map: which pages belong to it, in page order.

#include "table_info.h"
#include "jet/file/page_reader.h"

#include <optional>
#include <vector>

namespace jet {

// The map is the row that rowPointer names (row in the low byte, page above).
Result<std::vector<std::uint32_t>> readUsageMap(PageReader& pages, std::uint32_t rowPointer);

// Whether the same map names page: reads only the map row and, for a map of map pages, the one
// that would hold page's bit.
Result<bool> usageMapHolds(PageReader& pages, std::uint32_t rowPointer, std::uint32_t page);

// The page usageMapHolds(pages, rowPointer, page) has yet to read, for reading it ahead: the map
// row's page while that is not read, else the map page with page's bit. nullopt: none.
std::optional<std::uint32_t> usageMapPageFor(PageReader& pages, std::uint32_t rowPointer, std::uint32_t page);

} // namespace jet
