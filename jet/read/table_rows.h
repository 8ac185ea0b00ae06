#pragma once

// Walks a table's live rows in file order: its data pages in page order within its usage map,
// rows in offset-table order, deleted rows skipped, overflow rows followed to where they live.

#include "table_info.h"
#include "jet/file/page_reader.h"
#include "row_view.h"

#include <functional>
#include <stop_token>

namespace jet {

// visit gets each row and the number of the page it lies on; it returns false to stop.
using RowVisitor = std::function<bool(const RowView& row, std::uint32_t page)>;

// Pages that readRowAt's view points into.
struct RowPages {
    Page page;
    Page overflow;
};

// The live row that an index entry names. nullopt: the page is not a data page of the table,
// the row is missing or deleted. The view points into pages; at is the page the row lies on.
Result<std::optional<RowView>> readRowAt(PageReader& pages, const TableInfo& table, std::uint32_t page,
                                         std::uint16_t row, RowPages& buffers, std::uint32_t& at);

Error forEachRow(PageReader& pages, const TableInfo& table, const RowVisitor& visit, std::stop_token stop);

} // namespace jet
