#pragma once

// Reads a table definition: its pages chained through the next-page pointer, the columns and
// the index sections (parsed so that their names and columns can be listed).

#include "table_info.h"
#include "jet/file/page_reader.h"

namespace jet {

Result<TableInfo> readTableDefinition(PageReader& pages, std::uint32_t firstPage, std::u16string name);

} // namespace jet
