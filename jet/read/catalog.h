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
};

// The catalog's table entries (objects of type table), in catalog order.
Result<std::vector<CatalogEntry>> readCatalogTables(PageReader& pages);

} // namespace jet
