#pragma once

// Where each column of a table lives in a row, and rows built from values: Jet 4.0 rows with
// 16-bit offsets, Jet 3 rows with one-byte offsets and a jump table.

#include "writer.h"
#include "long_value.h"
#include "text.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace jet {

struct ColumnLayout {
    ColumnSpec spec;
    bool fixed = false;
    std::uint16_t length = 0;        // bytes, as the table definition states it
    std::uint16_t fixedOffset = 0;   // fixed columns
    std::uint16_t variableIndex = 0; // variable columns
};

struct RowLayout {
    const Format* format = &kJet4Format;
    TextStore text = TextStore::unicode(false);
    std::vector<ColumnLayout> columns; // in column number order
    std::uint16_t fixedSize = 0;
    std::uint16_t variableCount = 0;
};

// Fails on a column type the writer does not store, a bad text length or an empty name.
std::variant<RowLayout, WriteError> layoutRow(const std::vector<ColumnSpec>& columns,
                                              const Format& format = kJet4Format,
                                              const TextStore& text = TextStore::unicode(false));

// Checks every value against its column (Jet 3: also that its code page holds every character);
// nothing is stored when one does not suit.
std::optional<WriteError> checkRow(const RowLayout& layout, const WriteRow& row);

// The row's bytes; long values go to the store. Call checkRow first. nullopt: the file is full.
std::optional<std::vector<std::uint8_t>> encodeRow(const RowLayout& layout, const WriteRow& row,
                                                   LongValueStore& longValues);

} // namespace jet
