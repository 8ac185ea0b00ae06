#pragma once

// One stored row, cracked just enough to find any column's bytes: column count, null mask and
// the variable offset table, all checked against the row's bounds when the view is made.
// Defined here, inline: a scan cracks every row of a table and reads its key column.

#include "jet/file/bytes.h"
#include "table_info.h"
#include "jet/file/format.h"

#include <algorithm>
#include <optional>

namespace jet {

class RowView {
public:
    // nullopt: the row's own layout does not fit inside it.
    static std::optional<RowView> crack(Bytes row, const Format& format, bool tableHasVariableColumns);

    bool isNull(const ColumnInfo& column) const { return !maskBit(column.number); }
    // The null-mask bit; for Boolean columns it is the value.
    bool maskBit(std::uint16_t columnNumber) const {
        const std::size_t byte = columnNumber / 8u;
        return byte < maskSize_ && (row_[maskStart_ + byte] >> (columnNumber % 8u) & 1) != 0;
    }
    // The column's stored bytes (a calculated column's value unwrapped); nullopt when null,
    // absent from this row or out of bounds.
    std::optional<Bytes> bytes(const ColumnInfo& column) const;
    // Whether a fixed column the row holds runs past the row's fixed area (into its variable
    // data, its offset table or past its end): a definition that places the column where no
    // row has it.
    bool fixedPastArea(const ColumnInfo& column) const;

private:
    std::optional<Bytes> storedBytes(const ColumnInfo& column) const;
    // An unsigned field of offsetSize_ bytes (1 or 2) at offset, which the crack has checked.
    std::size_t offsetAt(std::size_t offset) const {
        const std::uint8_t* p = row_.data() + offset;
        return offsetSize_ == 1 ? p[0] : std::size_t(p[0]) | std::size_t(p[1]) << 8;
    }
    // What the jump table adds to the one-byte offset of variable table entry i.
    std::size_t jumpedPast(std::size_t i) const;

    Bytes row_;
    std::size_t maskStart_ = 0;
    std::size_t maskSize_ = 0;
    std::size_t variableTableEnd_ = 0; // offset just past variable table entry 0
    std::size_t jumpsEnd_ = 0;         // offset just past jump table entry 0
    std::size_t fixedStart_ = 0;
    std::size_t offsetSize_ = 0; // bytes of a variable table entry
    std::uint16_t columnCount_ = 0;
    std::uint16_t variableCount_ = 0;
    std::uint8_t jumps_ = 0; // jump table entries in use
};

inline std::optional<RowView> RowView::crack(Bytes row, const Format& format, bool tableHasVariableColumns) {
    RowView v;
    v.row_ = row;
    v.fixedStart_ = format.row.fixedStart;
    v.offsetSize_ = format.row.offsetSize;
    const std::size_t countSize = format.row.columnCountSize;
    if (v.offsetSize_ == 0 || v.offsetSize_ > 2 || countSize == 0 || countSize > 2 || row.size() < countSize)
        return std::nullopt;
    const std::size_t count =
        countSize == 1 ? row[row::kColumnCount] : std::size_t(row[0]) | std::size_t(row[1]) << 8;
    v.columnCount_ = static_cast<std::uint16_t>(count);
    const std::size_t maskSize = (count + 7) / 8;
    if (row.size() < v.fixedStart_ + maskSize)
        return std::nullopt;
    v.maskStart_ = row.size() - maskSize;
    v.maskSize_ = maskSize;
    if (!tableHasVariableColumns)
        return v;

    const std::size_t countAt = v.maskStart_;
    if (countAt < v.fixedStart_ + v.offsetSize_)
        return std::nullopt;
    v.variableTableEnd_ = countAt - v.offsetSize_;
    const std::size_t varCount = v.offsetAt(v.variableTableEnd_);
    v.variableCount_ = static_cast<std::uint16_t>(varCount);
    // The table holds variableCount entries plus the end-of-data offset, all before the count.
    const std::size_t tableBytes = (varCount + 1) * v.offsetSize_;
    if (format.row.jumpTable) {
        // One-byte offsets: the jump table's size follows from the row's size alone, and only
        // the jumps below the end-of-data entry's own place count (a last one beyond it is
        // filler).
        const std::size_t jumps = (row.size() - 1) / 256;
        if (v.variableTableEnd_ < v.fixedStart_ + tableBytes + jumps)
            return std::nullopt;
        v.jumpsEnd_ = v.variableTableEnd_;
        v.variableTableEnd_ -= jumps;
        v.jumps_ = static_cast<std::uint8_t>(std::min(jumps, (v.variableTableEnd_ - tableBytes) / 256));
    } else if (v.variableTableEnd_ < v.fixedStart_ + tableBytes) {
        return std::nullopt;
    }
    return v;
}

inline std::optional<Bytes> RowView::storedBytes(const ColumnInfo& column) const {
    if (isNull(column))
        return std::nullopt;
    if (column.fixed()) {
        // Columns added after the row was written are not in it.
        if (column.number >= columnCount_)
            return std::nullopt;
        return slice(row_, fixedStart_ + column.fixedOffset, column.length);
    }
    if (column.variableIndex >= variableCount_)
        return std::nullopt;
    // Entry i sits i slots before the end of the table; entry variableCount is the end of data.
    // The crack checked that the whole table lies inside the row.
    const std::size_t i = column.variableIndex;
    std::size_t start = offsetAt(variableTableEnd_ - (i + 1) * offsetSize_);
    std::size_t end = offsetAt(variableTableEnd_ - (i + 2) * offsetSize_);
    if (jumps_ != 0) {
        start += jumpedPast(i);
        end += jumpedPast(i + 1);
    }
    const std::size_t dataEnd = variableTableEnd_ - (std::size_t(variableCount_) + 1) * offsetSize_;
    if (end < start || end > dataEnd)
        return std::nullopt;
    return row_.subspan(start, end - start);
}

inline bool RowView::fixedPastArea(const ColumnInfo& column) const {
    if (column.number >= columnCount_)
        return false; // added after the row was written: not in it
    std::size_t areaEnd = maskStart_;
    if (variableTableEnd_ != 0) {
        // Variable data begins where the fixed area ends: entry 0 (the end of data when the row
        // holds no variable column).
        areaEnd = offsetAt(variableTableEnd_ - offsetSize_);
        if (jumps_ != 0)
            areaEnd += jumpedPast(0);
    }
    return fixedStart_ + std::size_t(column.fixedOffset) + column.length > areaEnd;
}

// The value inside a calculated column's stored bytes (as stored when too short to be wrapped).
Bytes unwrapCalculated(Bytes stored);

inline std::optional<Bytes> RowView::bytes(const ColumnInfo& column) const {
    auto stored = storedBytes(column);
    // A calculated value is wrapped; long values (Memo, or Text without a length) are
    // unwrapped once read.
    if (!stored || !column.calculated || column.type == ColumnType::Memo || column.length == 0) [[likely]]
        return stored;
    return unwrapCalculated(*stored);
}

} // namespace jet
