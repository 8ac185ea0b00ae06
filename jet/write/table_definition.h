#pragma once

// The table definition page of a table and its indexes, in the layout of the file's format.

#include "index.h"
#include "row.h"

#include <cstdint>
#include <span>

namespace jet {

struct TableDefinition {
    const RowLayout* layout = nullptr;
    bool system = false;
    std::uint32_t rowCount = 0;
    std::uint32_t usedPagesMap = 0; // row pointers to the usage map rows
    std::uint32_t freePagesMap = 0;
    std::span<const IndexDefinition> indexes;
};

// Bytes the definition takes; the writer keeps it to one page.
std::size_t tableDefinitionSize(const RowLayout& layout, const std::vector<IndexSpec>& indexes);

void writeTableDefinition(std::span<std::uint8_t> page, const TableDefinition& table);

} // namespace jet
