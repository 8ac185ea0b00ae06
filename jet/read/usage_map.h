#pragma once

// A table's usage map: which pages belong to it, in page order.

#include "table_info.h"
#include "jet/file/page_reader.h"

#include <vector>

namespace jet {

// The map is the row that rowPointer names (row in the low byte, page above).
Result<std::vector<std::uint32_t>> readUsageMap(PageReader& pages, std::uint32_t rowPointer);

// Whether the same map names page: reads only the map row and, for a map of map pages, the one
// that would hold page's bit.
Result<bool> usageMapHolds(PageReader& pages, std::uint32_t rowPointer, std::uint32_t page);

} // namespace jet
