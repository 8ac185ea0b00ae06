#pragma once

// Memo and OLE values: a 12-byte pointer in the row, the data inline after it, in one row of a
// long-value page, or in a chain of such rows.

#include "table_info.h"
#include "jet/file/page_reader.h"

#include <vector>

namespace jet {

// page is the number of the data page holding the row, for failure reports.
Result<std::vector<std::uint8_t>> readLongValue(PageReader& pages, Bytes pointer, std::uint32_t page);

} // namespace jet
