#pragma once

// The catalog: the rows of MSysObjects, whose table definition is always on page 2.

#include "table_info.h"
#include "jet/file/page_reader.h"

#include <vector>

namespace jet {

struct CatalogEntry {
    std::u16string name;
    std::uint32_t definitionPage = 0;
    bool systemTable = false;
    // Formats with calculated columns: the row's LvProp value as stored (a long-value pointer)
    // and its page, read only for a table that has calculated columns.
    std::vector<std::uint8_t> properties;
    std::uint32_t propertiesPage = 0;
};

// The result types of a table's calculated columns, from its catalog entry's properties.
// Damaged when a column flagged calculated has none there (Access stores one for each): the
// flag changed.
Error readResultTypes(PageReader& pages, const CatalogEntry& entry, TableInfo& table);

// The catalog's table entries (objects of type table), in catalog order.
Result<std::vector<CatalogEntry>> readCatalogTables(PageReader& pages);

} // namespace jet
