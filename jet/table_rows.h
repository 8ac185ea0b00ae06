#pragma once

// Walks a table's live rows in file order: its data pages in page order within its usage map,
// rows in offset-table order, deleted rows skipped, overflow rows followed to where they live.

#include "database.h"
#include "page_reader.h"
#include "row_view.h"

#include <functional>
#include <stop_token>

namespace jet {

// visit gets each row and the number of the page it lies on; it returns false to stop.
using RowVisitor = std::function<bool(const RowView& row, std::uint32_t page)>;

Error forEachRow(PageReader& pages, const TableInfo& table, const RowVisitor& visit, std::stop_token stop);

} // namespace jet
