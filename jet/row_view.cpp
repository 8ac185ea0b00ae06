/*
 * Finds a column's bytes inside one stored row without copying them. crack reads the column count
 * at the front and the null mask and variable-offset table at the back, and refuses a row whose
 * parts do not fit. bytes relies on what crack has set: it asks the mask first, then the fixed
 * area or the offset table. The view points into the caller's row, which must outlive it.
 */
#include "row_view.h"

namespace jet {

std::optional<RowView> RowView::crack(Bytes row, bool tableHasVariableColumns) {
    RowView v;
    v.row_ = row;
    const auto count = readLE<std::uint16_t>(row, row::kColumnCount);
    if (!count)
        return std::nullopt;
    v.columnCount_ = *count;
    // One bit a column, rounded up to whole bytes: 9 columns take 2.
    const std::size_t maskSize = (std::size_t(*count) + 7) / 8;
    if (row.size() < row::kFixedStart + maskSize)
        return std::nullopt;
    v.nullMask_ = row.subspan(row.size() - maskSize, maskSize);
    if (!tableHasVariableColumns)
        return v;

    const std::size_t countAt = row.size() - maskSize;
    // The size test comes first because the unsigned subtraction would wrap in a very short row.
    const auto varCount = countAt >= row::kFixedStart + row::kOffsetSize
                              ? readLE<std::uint16_t>(row, countAt - row::kOffsetSize)
                              : std::nullopt;
    if (!varCount)
        return std::nullopt;
    v.variableCount_ = *varCount;
    v.variableTableEnd_ = countAt - row::kOffsetSize;
    // The table holds variableCount entries plus the end-of-data offset, all before the count.
    const std::size_t tableBytes = (std::size_t(*varCount) + 1) * row::kOffsetSize;
    if (v.variableTableEnd_ < row::kFixedStart + tableBytes)
        return std::nullopt;
    return v;
}

// A set bit means a value is present. A column number beyond the mask reads as clear, so isNull
// calls such a column null.
bool RowView::maskBit(std::uint16_t columnNumber) const {
    const std::size_t byte = columnNumber / 8;
    return byte < nullMask_.size() && (nullMask_[byte] >> (columnNumber % 8) & 1) != 0;
}

bool RowView::isNull(const ColumnInfo& column) const {
    return !maskBit(column.number);
}

std::optional<Bytes> RowView::bytes(const ColumnInfo& column) const {
    if (isNull(column))
        return std::nullopt;
    if (column.fixed()) {
        // Columns added after the row was written are not in it.
        if (column.number >= columnCount_)
            return std::nullopt;
        return slice(row_, row::kFixedStart + column.fixedOffset, column.length);
    }
    if (column.variableIndex >= variableCount_)
        return std::nullopt;
    // Entry i sits i slots before the end of the table; entry variableCount is the end of data.
    const auto entry = [&](std::size_t i) {
        return readLE<std::uint16_t>(row_, variableTableEnd_ - (i + 1) * row::kOffsetSize);
    };
    const auto start = entry(column.variableIndex);
    const auto end = entry(std::size_t(column.variableIndex) + 1);
    if (!start || !end || *end < *start)
        return std::nullopt;
    // The offset table begins here; a value ending later would take table entries for data.
    const std::size_t dataEnd = variableTableEnd_ - (std::size_t(variableCount_) + 1) * row::kOffsetSize;
    if (*end > dataEnd)
        return std::nullopt;
    return slice(row_, *start, std::size_t(*end - *start));
}

} // namespace jet
