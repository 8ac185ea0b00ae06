#include "row_view.h"

#include <algorithm>

namespace jet {

std::optional<RowView> RowView::crack(Bytes row, const Format& format, bool tableHasVariableColumns) {
    RowView v;
    v.row_ = row;
    v.fixedStart_ = format.row.fixedStart;
    v.offsetSize_ = format.row.offsetSize;
    const auto count = readUnsigned(row, row::kColumnCount, format.row.columnCountSize);
    if (!count)
        return std::nullopt;
    v.columnCount_ = static_cast<std::uint16_t>(*count);
    const std::size_t maskSize = (std::size_t(*count) + 7) / 8;
    if (row.size() < v.fixedStart_ + maskSize)
        return std::nullopt;
    v.nullMask_ = row.subspan(row.size() - maskSize, maskSize);
    if (!tableHasVariableColumns)
        return v;

    const std::size_t countAt = row.size() - maskSize;
    const auto varCount = countAt >= v.fixedStart_ + v.offsetSize_
                              ? readUnsigned(row, countAt - v.offsetSize_, v.offsetSize_)
                              : std::nullopt;
    if (!varCount)
        return std::nullopt;
    v.variableCount_ = static_cast<std::uint16_t>(*varCount);
    v.variableTableEnd_ = countAt - v.offsetSize_;
    // The table holds variableCount entries plus the end-of-data offset, all before the count.
    const std::size_t tableBytes = (std::size_t(*varCount) + 1) * v.offsetSize_;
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

std::size_t RowView::jumpedPast(std::size_t i) const {
    // Jump j (0 nearest the variable count) names the first entry at or past 256 * (j + 1).
    std::size_t high = 0;
    for (std::size_t j = 0; j < jumps_; ++j) {
        if (row_[jumpsEnd_ - 1 - j] <= i)
            high += 256;
    }
    return high;
}

bool RowView::maskBit(std::uint16_t columnNumber) const {
    const std::size_t byte = columnNumber / 8;
    return byte < nullMask_.size() && (nullMask_[byte] >> (columnNumber % 8) & 1) != 0;
}

bool RowView::isNull(const ColumnInfo& column) const {
    return !maskBit(column.number);
}

std::optional<Bytes> RowView::bytes(const ColumnInfo& column) const {
    auto stored = storedBytes(column);
    // A calculated value is wrapped; long values (Memo, or Text without a length) are
    // unwrapped once read.
    if (!stored || !column.calculated || column.type == ColumnType::Memo || column.length == 0)
        return stored;
    return unwrapCalculated(*stored);
}

Bytes unwrapCalculated(Bytes stored) {
    const auto length = readLE<std::uint32_t>(stored, calculated::kLength);
    if (!length)
        return stored;
    return stored.subspan(calculated::kData, std::min<std::size_t>(*length, stored.size() - calculated::kData));
}

std::optional<Bytes> RowView::storedBytes(const ColumnInfo& column) const {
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
    const std::size_t i = column.variableIndex;
    const auto low = [&](std::size_t entry) {
        return readUnsigned(row_, variableTableEnd_ - (entry + 1) * offsetSize_, offsetSize_);
    };
    const auto startLow = low(i);
    const auto endLow = low(i + 1);
    if (!startLow || !endLow)
        return std::nullopt;
    std::size_t start = *startLow, end = *endLow;
    if (jumps_ != 0) {
        start += jumpedPast(i);
        end += jumpedPast(i + 1);
    }
    const std::size_t dataEnd = variableTableEnd_ - (std::size_t(variableCount_) + 1) * offsetSize_;
    if (end < start || end > dataEnd)
        return std::nullopt;
    return slice(row_, start, end - start);
}

} // namespace jet
