#pragma once

// What a table definition says: its columns and indexes, and the values of one row.

#include "jet/file/error.h"
#include "jet/file/format.h"
#include "value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace jet {

struct ColumnInfo {
    std::u16string name;
    ColumnType type = ColumnType::Text;
    std::uint16_t number = 0;        // bit in the null mask
    std::uint16_t variableIndex = 0; // slot in the variable offset table
    std::uint16_t fixedOffset = 0;
    std::uint16_t length = 0; // bytes; 0 for Memo and OLE
    std::uint8_t flags = 0;
    std::uint8_t precision = 0;         // Numeric
    std::uint8_t scale = 0;             // Numeric
    std::uint16_t sortOrder = 0;        // Text and Memo: 0x409 General
    std::uint16_t sortOrderVersion = 0; // Text and Memo
    // Access 2010 and later: the value is computed by Access and stored wrapped (see
    // calculated_value.h); rows hold it like any value of its type.
    bool calculated = false;
    // The type of a calculated column's result, from the table's properties; unset when they
    // do not say (the value then comes as bytes).
    std::optional<ColumnType> resultType;
    bool fixed() const { return (flags & column::kFlagFixed) != 0; }
};

struct IndexInfo {
    std::u16string name;
    std::vector<std::uint16_t> columns; // column numbers (ColumnInfo::number)
    std::vector<bool> ascending;        // per column
    bool primaryKey = false;
    bool unique = false;
    bool ignoreNulls = false;
    // The real index behind this one (several logical indexes may share one).
    std::uint32_t realIndex = 0;
    std::uint32_t rootPage = 0;  // first index page: a leaf (0x04) or a node (0x03)
    std::uint32_t usedPages = 0; // row pointer to the map of the index's pages
    // As stored; Access updates them now and then: the entries (often 0) and the distinct keys.
    std::uint32_t storedEntries = 0;
    std::uint32_t storedKeys = 0;
    bool backed = false; // false: the description names no real index
};

struct TableInfo {
    std::u16string name;
    std::uint32_t definitionPage = 0;
    std::uint32_t storedRowCount = 0; // as the definition says; scan() counts the real rows
    std::uint32_t usageMap = 0;       // row pointer to the map of the table's pages
    std::uint16_t variableColumnCount = 0;
    bool systemTable = false;
    std::vector<ColumnInfo> columns; // in column-number order
    std::vector<IndexInfo> indexes;
};

// The values of one row, in the order of TableInfo::columns.
using Row = std::vector<Value>;

template <typename T> using Result = std::variant<T, Error>;

template <typename T> const Error* failure(const Result<T>& r) {
    return std::get_if<Error>(&r);
}

} // namespace jet
