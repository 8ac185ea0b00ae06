#pragma once

// Turns a column's stored bytes in a row into a Value.

#include "table_info.h"
#include "jet/file/page_reader.h"
#include "row_view.h"

namespace jet {

// page: the data page holding the row, for failure reports and long values.
Result<Value> decodeValue(PageReader& pages, const ColumnInfo& column, const RowView& row,
                          std::uint32_t page);

// Exact decimal text of a Currency amount (ten-thousandths): "-12.5000".
std::string formatCurrency(std::int64_t tenThousandths);
// Exact decimal text of a stored Numeric (17 bytes).
std::string formatNumeric(Bytes stored, unsigned scale);

} // namespace jet
