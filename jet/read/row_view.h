#pragma once

// One stored row, cracked just enough to find any column's bytes: column count, null mask and
// the variable offset table, all checked against the row's bounds when the view is made.

#include "jet/file/bytes.h"
#include "table_info.h"
#include "jet/file/format.h"

#include <optional>

namespace jet {

class RowView {
public:
    // nullopt: the row's own layout does not fit inside it.
    static std::optional<RowView> crack(Bytes row, const Format& format, bool tableHasVariableColumns);

    bool isNull(const ColumnInfo& column) const;
    // The null-mask bit; for Boolean columns it is the value.
    bool maskBit(std::uint16_t columnNumber) const;
    // The column's stored bytes (a calculated column's value unwrapped); nullopt when null,
    // absent from this row or out of bounds.
    std::optional<Bytes> bytes(const ColumnInfo& column) const;

private:
    std::optional<Bytes> storedBytes(const ColumnInfo& column) const;
    // What the jump table adds to the one-byte offset of variable table entry i.
    std::size_t jumpedPast(std::size_t i) const;

    Bytes row_;
    Bytes nullMask_;
    std::size_t variableTableEnd_ = 0; // offset just past variable table entry 0
    std::size_t jumpsEnd_ = 0;         // offset just past jump table entry 0
    std::size_t fixedStart_ = 0;
    std::size_t offsetSize_ = 0; // bytes of a variable table entry
    std::uint16_t columnCount_ = 0;
    std::uint16_t variableCount_ = 0;
    std::uint8_t jumps_ = 0; // jump table entries in use
};

// The value inside a calculated column's stored bytes (as stored when too short to be wrapped).
Bytes unwrapCalculated(Bytes stored);

} // namespace jet
